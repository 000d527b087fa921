// Run-time classes, exceptions, collections, values, file search and
// threads of the framework layer (no windows).
#include <afxwin.h>
#include <afxdisp.h>
#include <afxmt.h>
#include <afxtempl.h>

#include <gtest/gtest.h>

#include <lmtest/TempDir.h>

#include <cstring>
#include <set>
#include <string>

namespace {

class Shape : public CObject {
    DECLARE_DYNCREATE(Shape)
public:
    int sides = 0;
};
// This macro supplies a factory that makes a Shape with new and no arguments, so Shape has to keep
// a usable default constructor.
IMPLEMENT_DYNCREATE(Shape, CObject)

class Square : public Shape {
    // Adds class information for IsKindOf but no factory. The null result expected from
    // CreateObject below depends on this being the non-creatable macro.
    DECLARE_DYNAMIC(Square)
public:
    // Shape's initialiser has already set sides to 0 when this body runs, so a Square ends up with
    // 4.
    Square() { sides = 4; }
};
IMPLEMENT_DYNAMIC(Square, Shape)

TEST(RuntimeClass, KindsAndCreation) {
    Square square;
    EXPECT_TRUE(square.IsKindOf(RUNTIME_CLASS(Square)));
    EXPECT_TRUE(square.IsKindOf(RUNTIME_CLASS(Shape)));
    EXPECT_TRUE(square.IsKindOf(RUNTIME_CLASS(CObject)));
    EXPECT_FALSE(square.IsKindOf(RUNTIME_CLASS(CWnd)));
    EXPECT_STREQ(square.GetRuntimeClass()->m_lpszClassName, "Square");

    // CreateObject returns a heap object through its base type and the caller owns it. Deleting it
    // as a CObject works because that destructor is virtual.
    CObject* created = RUNTIME_CLASS(Shape)->CreateObject();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetRuntimeClass(), RUNTIME_CLASS(Shape));
    delete created;
    // A class that is only dynamic is not creatable.
    EXPECT_EQ(RUNTIME_CLASS(Square)->CreateObject(), nullptr);

    // The static type is widened to CObject so that the casts below must decide from the run-time
    // class: Shape is a base of Square, CWnd is not.
    CObject* any = &square;
    EXPECT_EQ(DYNAMIC_DOWNCAST(Shape, any), &square);
    EXPECT_EQ(DYNAMIC_DOWNCAST(CWnd, any), nullptr);
}

TEST(Exceptions, ThrownAsPointersWithTheirCode) {
    try {
        AfxThrowOleException(E_ACCESSDENIED);
        // Reached only if the call above returns instead of throwing.
        FAIL();
    } catch (CException* e) {
        // This must be a fatal check: the static_cast on the next line verifies nothing and would
        // misread another exception type.
        ASSERT_TRUE(e->IsKindOf(RUNTIME_CLASS(COleException)));
        EXPECT_EQ(static_cast<COleException*>(e)->m_sc, E_ACCESSDENIED);
        // Process turns a caught exception into a status code. An OLE exception gives its own
        // m_sc, and the memory exception further down gives E_OUTOFMEMORY.
        EXPECT_EQ(COleException::Process(e), E_ACCESSDENIED);
        char text[256];
        EXPECT_TRUE(e->GetErrorMessage(text, sizeof text));
        EXPECT_GT(std::strlen(text), 0u);
        // Exceptions caught by pointer are released with Delete, not the delete operator, because
        // the object itself knows whether it was allocated on the heap.
        e->Delete();
    }
    // The memory exception is not allocated, so Delete leaves it.
    CException* memory = nullptr;
    try {
        AfxThrowMemoryException();
    } catch (CMemoryException* e) {
        // The pointer is kept beyond the handler so that the object can be examined after Delete
        // has been called on it.
        memory = e;
        e->Delete();
    }
    ASSERT_NE(memory, nullptr);
    EXPECT_TRUE(memory->IsKindOf(RUNTIME_CLASS(CMemoryException)));
    EXPECT_EQ(COleException::Process(memory), E_OUTOFMEMORY);
}

// Runs fn and succeeds only if it throws a CInvalidArgException. A normal return records a
// non-fatal failure, so the calling test goes on; other exception types are not caught here and
// pass through to the caller.
template <class Fn>
void ExpectInvalidArg(Fn fn) {
    try {
        fn();
        ADD_FAILURE() << "no exception";
    } catch (CInvalidArgException* e) {
        e->Delete();
    }
}

TEST(Collections, ArrayGrowsInsertsAndChecksIndexes) {
    CArray<int, int> a;
    a.Add(1);
    a.Add(3);
    // Inserting before index 1 turns 1, 3 into 1, 2, 3.
    a.InsertAt(1, 2);
    // The arguments are index, value and count: two zeros go in front, giving 0, 0, 1, 2, 3.
    a.InsertAt(0, 0, 2);
    // Index 6 lies beyond the five elements, so the array grows to seven and the skipped index 5
    // reads as zero.
    a.SetAtGrow(6, 9);
    ASSERT_EQ(a.GetSize(), 7);
    const int expected[] = {0, 0, 1, 2, 3, 0, 9};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(a[i], expected[i]) << i;
    // Leaves 1, 2, 3, 0, 9, so the highest valid index is 4 and the index 5 used below is the
    // first one out of range.
    a.RemoveAt(0, 2);
    EXPECT_EQ(a.GetUpperBound(), 4);
    EXPECT_EQ(a.GetData()[0], 1);
    ExpectInvalidArg([&] { a.GetAt(5); });
    ExpectInvalidArg([&] { a[-1] = 0; });
    // Index 4 is valid by itself, but two elements from there would run past the end, so the whole
    // range has to be checked.
    ExpectInvalidArg([&] { a.RemoveAt(4, 2); });

    CStringArray names;
    names.Add("b");
    names.Add(CString("a"));
    EXPECT_EQ(names[1], "a");
    CByteArray bytes;
    // Elements added by SetSize start at zero, which the check of the last byte relies on.
    bytes.SetSize(3);
    EXPECT_EQ(bytes[2], 0);
}

TEST(Collections, ListIteratesBothWaysAndEdits) {
    CList<CString, const CString&> list;
    list.AddTail("b");
    list.AddHead("a");
    // The position of "c" stays usable while other nodes are added, so it can serve as the anchor
    // for the insertion below.
    POSITION c = list.AddTail("c");
    list.InsertBefore(c, "b2");
    list.InsertAfter(nullptr, "d");  // null: after the tail
    CString forward;
    // GetNext returns the element at pos and then advances pos, which becomes null after the tail
    // and ends the loop. GetPrev does the same towards the head.
    for (POSITION pos = list.GetHeadPosition(); pos;)
        forward += list.GetNext(pos);
    EXPECT_EQ(forward, "abb2cd");
    CString backward;
    for (POSITION pos = list.GetTailPosition(); pos;)
        backward += list.GetPrev(pos);
    // The elements are reversed, not their characters, so "b2" still reads forwards between "c"
    // and "b".
    EXPECT_EQ(backward, "dcb2ba");
    POSITION found = list.Find("b2");
    ASSERT_NE(found, nullptr);
    list.RemoveAt(found);
    EXPECT_EQ(list.Find("b2"), nullptr);
    // With "b2" gone the list is a, b, c, d, and the zero-based index 2 finds "c".
    EXPECT_EQ(list.GetAt(list.FindIndex(2)), "c");
    EXPECT_EQ(list.RemoveHead(), "a");
    EXPECT_EQ(list.RemoveTail(), "d");
    EXPECT_EQ(list.GetCount(), 2);
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
    ExpectInvalidArg([&] { list.GetHead(); });
}

TEST(Collections, MapLooksUpRemovesAndVisitsAll) {
    // Keys are stored as CString but passed as plain string pointers. The stored copy is what
    // allows the loop below to reuse one buffer for all its keys.
    CMap<CString, LPCTSTR, int, int> byName;
    char key[8];
    for (int i = 0; i < 100; ++i) {
        wsprintfA(key, "k%d", i);
        byName[key] = i;
    }
    // The key exists already, so its value is replaced and the count stays at 100; removing "k6"
    // then brings it to 99.
    byName.SetAt("k5", 500);
    int value = 0;
    EXPECT_TRUE(byName.Lookup("k5", value));
    EXPECT_EQ(value, 500);
    EXPECT_TRUE(byName.RemoveKey("k6"));
    EXPECT_FALSE(byName.RemoveKey("k6"));
    EXPECT_FALSE(byName.Lookup("k6", value));
    EXPECT_EQ(byName.GetCount(), 99);

    // The order in which a map visits its entries is not defined, so the names go into a set. Its
    // 99 distinct names show that no entry was skipped.
    std::set<std::string> seen;
    CString name;
    for (POSITION pos = byName.GetStartPosition(); pos;) {
        byName.GetNextAssoc(pos, name, value);
        seen.insert(std::string(name));
    }
    EXPECT_EQ(seen.size(), 99u);

    CMap<int, int, CString, const CString&> byNumber;
    EXPECT_EQ(byNumber.GetStartPosition(), nullptr);
    // Indexing a missing key inserts it first and then assigns the value.
    byNumber[7] = "seven";
    CString text;
    EXPECT_TRUE(byNumber.Lookup(7, text));
    EXPECT_EQ(text, "seven");
}

TEST(Collections, TypedPointerListConverts) {
    // The list keeps plain CObject pointers in a CObList and the template casts them to Shape on
    // the way out. It does not own them, so objects on the stack can be stored.
    CTypedPtrList<CObList, Shape*> shapes;
    Shape triangle;
    triangle.sides = 3;
    Square square;
    shapes.AddTail(&triangle);
    shapes.AddTail(&square);
    int sides = 0;
    for (POSITION pos = shapes.GetHeadPosition(); pos;)
        sides += shapes.GetNext(pos)->sides;
    EXPECT_EQ(sides, 7);
    // Find compares addresses, not contents, and the square was added last.
    EXPECT_EQ(shapes.Find(&square), shapes.GetTailPosition());
    EXPECT_TRUE(shapes.GetTail()->IsKindOf(RUNTIME_CLASS(Square)));
}

TEST(Time, PartsFormatAndSystemTime) {
    CTime t(2004, 2, 29, 13, 5, 9);
    EXPECT_EQ(t.GetYear(), 2004);
    EXPECT_EQ(t.GetMonth(), 2);
    EXPECT_EQ(t.GetDay(), 29);
    EXPECT_EQ(t.GetHour(), 13);
    EXPECT_EQ(t.GetDayOfWeek(), 1);  // a Sunday
    EXPECT_EQ(t.Format("%Y-%m-%d %H:%M:%S"), "2004-02-29 13:05:09");
    SYSTEMTIME st;
    ASSERT_TRUE(t.GetAsSystemTime(st));
    EXPECT_EQ(CTime(st), t);
    // 2004 is a leap year, so one day after 29 February is 1 March.
    EXPECT_EQ((t + CTimeSpan(1, 0, 0, 0)).GetMonth(), 3);
    // The span covers 28 and 29 February, hence two days; in a common year it would be one.
    EXPECT_EQ((CTime(2004, 3, 1, 0, 0, 0) - CTime(2004, 2, 28, 0, 0, 0)).GetDays(), 2);
}

TEST(OleDateTime, ValidatesPartsAndRoundTrips) {
    COleDateTime d(1975, 2, 9, 0, 0, 0);
    ASSERT_EQ(d.GetStatus(), COleDateTime::valid);
    EXPECT_EQ(d.GetYear(), 1975);
    EXPECT_EQ(d.GetDayOfWeek(), 1);  // a Sunday
    // 31 days of January plus 9 of February.
    EXPECT_EQ(d.GetDayOfYear(), 40);
    // A DATE counts days from midnight on 30 December 1899, so noon on the following day is 1.5.
    EXPECT_DOUBLE_EQ(static_cast<DATE>(COleDateTime(1899, 12, 31, 12, 0, 0)), 1.5);

    COleDateTime bad;
    // SetDateTime returns zero for success, so 1 means that the date was refused: 2003 has no 29
    // February.
    EXPECT_EQ(bad.SetDateTime(2003, 2, 29, 0, 0, 0), 1);
    EXPECT_EQ(bad.GetStatus(), COleDateTime::invalid);
    EXPECT_EQ(bad.GetYear(), -1);
    SYSTEMTIME st;
    EXPECT_FALSE(bad.GetAsSystemTime(st));

    // The span is one day and twelve hours, which takes midnight on the 9th to noon on the 10th,
    // 36 hours later.
    COleDateTime later = d + COleDateTimeSpan(1, 12, 0, 0);
    EXPECT_EQ(later.GetDay(), 10);
    EXPECT_EQ(later.GetHour(), 12);
    EXPECT_DOUBLE_EQ((later - d).GetTotalHours(), 36.0);
    EXPECT_EQ(later.Format("%d.%m.%Y %H:%M"), "10.02.1975 12:00");

    COleDateTime parsed;
    // The locale is given explicitly so that the result does not depend on the user's regional
    // settings.
    EXPECT_TRUE(parsed.ParseDateTime("1975-02-09", 0, MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT)));
    EXPECT_EQ(parsed, d);
    // A failed parse also replaces the valid date held from the call before with the invalid
    // status.
    EXPECT_FALSE(parsed.ParseDateTime("not a date"));
    EXPECT_EQ(parsed.GetStatus(), COleDateTime::invalid);
}

TEST(OleVariant, HoldsConvertsAndReportsFailures) {
    COleVariant text("42");
    ASSERT_EQ(text.vt, VT_BSTR);
    EXPECT_STREQ(text.bstrVal, L"42");
    COleVariant copy(text);
    EXPECT_TRUE(copy == text);
    copy.ChangeType(VT_I4);
    EXPECT_EQ(copy.vt, VT_I4);
    EXPECT_EQ(copy.lVal, 42);
    // Equality takes the type into account: the number 42 differs from the string "42".
    EXPECT_FALSE(copy == text);

    COleVariant word("forty-two");
    try {
        word.ChangeType(VT_I4);
        FAIL();
    } catch (COleException* e) {
        EXPECT_EQ(e->m_sc, DISP_E_TYPEMISMATCH);
        e->Delete();
    }
    // Detach hands the value over without clearing it, so it survives the temporary COleVariant.
    VARIANT raw = COleVariant(2.5).Detach();
    EXPECT_EQ(raw.vt, VT_R8);
    COleVariant attached;
    // Attach takes the value over and marks the source empty, which leaves a single owner to clear
    // it.
    attached.Attach(raw);
    EXPECT_EQ(raw.vt, VT_EMPTY);
    EXPECT_DOUBLE_EQ(attached.dblVal, 2.5);
}

TEST(FileFind, StepsThroughAFolder) {
    lmtest::TempDir dir("mfcfind");
    dir.write("a.txt", "abc");
    dir.write("b.dat", "");
    std::filesystem::create_directory(dir / "sub");
    const CString root(dir.path().string().c_str());

    CFileFind finder;
    ASSERT_TRUE(finder.FindFile(root + "\\*.*"));
    std::set<std::string> names;
    BOOL more = TRUE;
    while (more) {
        // FindNextFile loads the next entry and returns FALSE when that entry is the last one. The
        // entry is still valid then, so the flag is tested only after the body has handled it.
        more = finder.FindNextFile();
        // The pattern also matches the "." and ".." entries, which are not part of the expected
        // names.
        if (finder.IsDots())
            continue;
        names.insert(std::string(finder.GetFileName()));
        EXPECT_EQ(finder.GetFilePath().CompareNoCase(root + "\\" + finder.GetFileName()), 0);
        if (finder.GetFileName() == "a.txt") {
            EXPECT_EQ(finder.GetLength(), 3u);
            EXPECT_EQ(finder.GetFileTitle(), "a");
        }
        EXPECT_EQ(finder.IsDirectory() != 0, finder.GetFileName() == "sub");
    }
    EXPECT_EQ(names, (std::set<std::string>{"a.txt", "b.dat", "sub"}));
    // Once the last entry has been loaded, a further step fails.
    EXPECT_FALSE(finder.FindNextFile());

    CFileFind none;
    EXPECT_FALSE(none.FindFile(root + "\\*.none"));
}

// Shared by the workers. They change value only while holding lock; the test reads it without the
// lock, after waiting for the threads.
struct Counter {
    CCriticalSection lock;
    long value = 0;
};

// Thread entry point. The parameter must be a Counter that outlives the thread, and the return
// value becomes the thread's exit code.
UINT AFX_CDECL CountUp(LPVOID param) {
    auto* counter = static_cast<Counter*>(param);
    for (int i = 0; i < 10000; ++i) {
        counter->lock.Lock();
        ++counter->value;
        counter->lock.Unlock();
    }
    return 7;
}

TEST(Threads, WorkersShareACriticalSection) {
    Counter counter;
    CWinThread* threads[4];
    for (CWinThread*& thread : threads) {
        // Started suspended so that automatic deletion can be switched off before the thread runs.
        // Otherwise a quick worker could finish and destroy its CWinThread, and with it the handle
        // waited on below.
        thread = AfxBeginThread(&CountUp, &counter, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
        ASSERT_NE(thread, nullptr);
        thread->m_bAutoDelete = FALSE;
        thread->ResumeThread();
    }
    for (CWinThread* thread : threads) {
        EXPECT_EQ(WaitForSingleObject(thread->m_hThread, 10000), WAIT_OBJECT_0);
        DWORD code = 0;
        GetExitCodeThread(thread->m_hThread, &code);
        EXPECT_EQ(code, 7u);
        // With automatic deletion off the object belongs to the test. Deleting it closes the
        // thread handle, so the exit code has to be read first.
        delete thread;
    }
    // Four workers with 10000 increments each; an update lost between threads would make the total
    // smaller.
    EXPECT_EQ(counter.value, 40000);
}

}  // namespace
