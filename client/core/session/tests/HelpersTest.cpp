// The shared helpers under Wine: paths and folders, the WinInit rename list,
// versions, boxes through the answerer, closing owned windows, and links
// clicked in a real rich-edit control.
#include <gtest/gtest.h>

#include <richedit.h>

#include <ctime>

#include "SessionTestSupport.h"
#include "session/ClientHelpers.h"

using namespace sessiontest;

// Calls the helpers and compares the outcome with what is then on disk, in the registry or among
// live windows. File tests construct a ScratchProgramFolder first, because helpers such as
// GetVideoMessagePath take no folder argument and build on the current program folder. Box and
// link tests construct a recorder before the call and afterwards read from it what was asked or
// opened. The program folder is shared by the whole process, so a test that sets it directly also
// puts it back.
CTestApp theApp;

namespace {

TEST(Helpers, PerUserPathsLieInTheProgramFolder) {
  SetProgramFolder("C:\\App");
  EXPECT_EQ(GetContactDataPath(17, 4711), "C:\\App\\Data\\17\\4711.dat");
  EXPECT_EQ(GetHistoryDataPath(17, 4711), "C:\\App\\Data\\17\\4711.hst");
  // The largest 32-bit id must be printed as unsigned; a signed format would give a folder named
  // -1.
  EXPECT_EQ(GetHistoryIndexPath(4294967295u, 1), "C:\\App\\Data\\4294967295\\1.idx");
  SetProgramFolder("");
  EXPECT_EQ(GetProgramFolder(), GetExeFolder());
}

TEST(Helpers, ExeFolderIsTheProgramsFolder) {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string expected(path);
  // Cutting at the last backslash drops the backslash too: the folder has no trailing separator,
  // and callers add their own.
  expected = expected.substr(0, expected.find_last_of('\\'));
  EXPECT_EQ(GetExeFolder(), expected);
}

TEST(Helpers, EnsureFolderMakesMissingParentsFirst) {
  ScratchProgramFolder folder;
  const std::string deep = folder.Path() + "\\a\\b";
  EXPECT_TRUE(EnsureFolder(deep));
  EXPECT_TRUE(std::filesystem::is_directory(folder / "a"));
  EXPECT_TRUE(std::filesystem::is_directory(folder / "a" / "b"));
  EXPECT_TRUE(EnsureFolder(deep));  // exists
  WriteFileBytes(folder / "file", "x");
  EXPECT_FALSE(EnsureFolder(folder.Path() + "\\file"));         // a file, not a folder
  EXPECT_FALSE(EnsureFolder(folder.Path() + "\\file\\below"));  // under a file
}

TEST(Helpers, IsPlainFile) {
  ScratchProgramFolder folder;
  WriteFileBytes(folder / "plain.txt", "x");
  WriteFileBytes(folder / "hidden.txt", "x");
  // SetFileAttributesA replaces the whole attribute set, so this file is refused for being hidden
  // and the next one for being a system file, with no second cause.
  SetFileAttributesA((folder / "hidden.txt").string().c_str(), FILE_ATTRIBUTE_HIDDEN);
  WriteFileBytes(folder / "system.txt", "x");
  SetFileAttributesA((folder / "system.txt").string().c_str(), FILE_ATTRIBUTE_SYSTEM);
  EXPECT_TRUE(IsPlainFile((folder / "plain.txt").string()));
  EXPECT_FALSE(IsPlainFile((folder / "hidden.txt").string()));
  EXPECT_FALSE(IsPlainFile((folder / "system.txt").string()));
  EXPECT_FALSE(IsPlainFile(folder.Path()));
  EXPECT_FALSE(IsPlainFile((folder / "missing").string()));
}

TEST(Helpers, VideoMessagePathMakesTheFolder) {
  ScratchProgramFolder folder;
  const GUID id = {0x12345678, 0x9ABC, 0xDEF0, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
  // The first two bytes of the GUID's last field form the fourth group (0123) and the other six
  // the fifth; the digits are upper case.
  EXPECT_EQ(GetVideoMessagePath(id), folder.Path() + "\\Messages\\{12345678-9ABC-DEF0-0123-456789ABCDEF}.AV3");
  EXPECT_TRUE(std::filesystem::is_directory(folder / "Messages"));
  // A file where the folder should be: no path.
  ScratchProgramFolder blocked;
  // The newer scratch folder is the program folder from here on, although the first one still
  // exists.
  WriteFileBytes(blocked / "Messages", "x");
  EXPECT_EQ(GetVideoMessagePath(id), "");
}

TEST(Helpers, WinInitRenameEntries) {
  ScratchProgramFolder folder;
  const auto ini = folder / "WinInit.Ini";
  // A null new name is written as NUL, which in WinInit.ini means that the file on the right is
  // deleted at restart; otherwise the left side is the new name and the right side the present
  // one.
  EXPECT_TRUE(AddWinInitRename(ini.string(), nullptr, "C:\\old.exe"));
  EXPECT_EQ(ReadFileBytes(ini), "[Rename]\r\nNUL=C:\\old.exe\r\n");
  // An existing section gets the entry right behind its line.
  EXPECT_TRUE(AddWinInitRename(ini.string(), "C:\\new.exe", "C:\\tmp.exe"));
  EXPECT_EQ(ReadFileBytes(ini), "[Rename]\r\nC:\\new.exe=C:\\tmp.exe\r\nNUL=C:\\old.exe\r\n");
  // Another section first, without a final line end.
  WriteFileBytes(ini, "[Other]\r\na=b");
  EXPECT_TRUE(AddWinInitRename(ini.string(), nullptr, "C:\\x"));
  EXPECT_EQ(ReadFileBytes(ini), "[Other]\r\na=b\r\n[Rename]\r\nNUL=C:\\x\r\n");
  // The section name is matched without regard to case, so no second section is added, and the
  // missing line end is supplied before the entry.
  WriteFileBytes(ini, "[other]\r\n[rename]");
  EXPECT_TRUE(AddWinInitRename(ini.string(), "C:\\n", "C:\\o"));
  EXPECT_EQ(ReadFileBytes(ini), "[other]\r\n[rename]\r\nC:\\n=C:\\o\r\n");
}

TEST(Helpers, UnixTimeIsTheRuntimesTime) {
  // The clock is read on both sides of the call because the second may change in between;
  // comparing with a single reading could fail by chance.
  const uint32_t before = static_cast<uint32_t>(std::time(nullptr));
  const uint32_t now = GetUnixTime();
  const uint32_t after = static_cast<uint32_t>(std::time(nullptr));
  EXPECT_GE(now, before);
  EXPECT_LE(now, after);
}

TEST(Helpers, ComponentVersionOfTheProgramAndOfAClass) {
  VS_FIXEDFILEINFO version{};
  ASSERT_TRUE(GetComponentVersion(nullptr, version));
  // The high word is the major and the low word the minor version, so 0x00020001 is 2.1;
  // 0x00000025 gives 0 and build 37, which together make the text 2.1.0 (Build 37).
  EXPECT_EQ(version.dwFileVersionMS, 0x00020001u);
  EXPECT_EQ(version.dwFileVersionLS, 0x00000025u);
  EXPECT_EQ(FormatVersionText("Client", version), "Client version: 2.1.0 (Build 37)");

  // A class served by this program's file; the class id's text is lower case.
  const CLSID clsid = {0x0A1B2C3D, 0x4E5F, 0x6A7B, {0x8C, 0x9D, 0xAE, 0xBF, 0xC0, 0xD1, 0xE2, 0xF3}};
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyA(HKEY_CLASSES_ROOT, "CLSID\\{0a1b2c3d-4e5f-6a7b-8c9d-aebfc0d1e2f3}\\InprocServer32", &key),
            ERROR_SUCCESS);
  // The registration points at the running test program, so the version found through the class
  // must be the one already checked above. The size counts the closing NUL, as REG_SZ data
  // requires.
  RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<BYTE*>(self), static_cast<DWORD>(strlen(self) + 1));
  RegCloseKey(key);
  VS_FIXEDFILEINFO classVersion{};
  ASSERT_TRUE(GetComponentVersion(&clsid, classVersion));
  EXPECT_EQ(classVersion.dwFileVersionLS, 0x00000025u);

  const CLSID missing = {0x0A1B2C3D, 0x4E5F, 0x6A7B, {0, 0, 0, 0, 0, 0, 0, 1}};
  EXPECT_FALSE(GetComponentVersion(&missing, classVersion));
}

// A hidden top-level pop-up.
HWND MakeWindow(HWND owner = nullptr, DWORD style = WS_POPUP) {
  // Windows takes this one argument as the parent for a WS_CHILD window and as the owner for a
  // pop-up; the box test relies on both meanings.
  return CreateWindowExA(0, "STATIC", "w", style, 0, 0, 50, 50, owner, nullptr, GetModuleHandleA(nullptr), nullptr);
}

TEST(Helpers, BoxesAreOwnedByTheTopLevelAncestor) {
  CRecordingAnswerer answerer;
  HWND top = MakeWindow();
  HWND child = MakeWindow(top, WS_CHILD);
  HWND owned = MakeWindow(top);
  answerer.answers = {IDYES, IDNO};
  EXPECT_TRUE(ShowConfirmation(child, "Sure?"));
  // An owned pop-up is a top-level window itself, so the search for the box's owner has to follow
  // owner links as well as parent links to arrive at top.
  EXPECT_FALSE(ShowConfirmationId(owned, 32815));
  ShowError(child, "Bad");
  ShowErrorId(nullptr, 32815);
  ASSERT_EQ(answerer.asked.size(), 4u);
  EXPECT_EQ(answerer.asked[0].owner, top);
  EXPECT_EQ(answerer.asked[0].caption, "Confirmation");
  // With the second button as default, pressing Enter at once answers No.
  EXPECT_EQ(answerer.asked[0].flags, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
  EXPECT_EQ(answerer.asked[1].owner, top);
  EXPECT_EQ(answerer.asked[1].text, "Do you really want to delete this contact?");
  EXPECT_EQ(answerer.asked[2].caption, "Error");
  EXPECT_EQ(answerer.asked[2].flags, static_cast<UINT>(MB_OK | MB_ICONSTOP));
  EXPECT_EQ(answerer.asked[3].owner, nullptr);
  DestroyWindow(owned);
  DestroyWindow(top);
}

TEST(Helpers, CloseWindowAndOwnedClosesTheOwnedFirst) {
  HWND top = MakeWindow();
  HWND owned1 = MakeWindow(top);
  HWND owned2 = MakeWindow(top);
  HWND other = MakeWindow();
  // With false the owned windows are gone when the call returns, without any message being pumped,
  // and the window itself stays.
  CloseWindowAndOwned(top, false);
  EXPECT_FALSE(IsWindow(owned1));
  EXPECT_FALSE(IsWindow(owned2));
  EXPECT_TRUE(IsWindow(top));
  EXPECT_TRUE(IsWindow(other));
  CloseWindowAndOwned(top, true);
  EXPECT_TRUE(IsWindow(top));  // posted
  EXPECT_TRUE(PumpUntil([&] { return !IsWindow(top); }));
  EXPECT_TRUE(IsWindow(other));
  DestroyWindow(other);
}

TEST(Helpers, ClickedLinkOpensItsRangeOfTheText) {
  // Loading the library registers the RichEdit20A class; without it the control below could not be
  // created.
  ASSERT_NE(LoadLibraryA("riched20.dll"), nullptr);
  CRecordingShell shell;
  HWND top = MakeWindow();
  HWND edit = CreateWindowExA(0, "RichEdit20A", "", WS_CHILD | ES_MULTILINE, 0, 0, 200, 100, top, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(edit, nullptr);
  SetWindowTextA(edit, "first line\r\nsee www.example.test/a here\r\nfile:///C:/x.exe");
  ENLINK link{};
  link.msg = WM_LBUTTONDOWN;
  link.chrg = {15, 33};  // "www.example.test/a": the line end counts once
  // A start value other than 0 shows that the helper itself sets the result.
  LRESULT result = 99;
  OpenClickedLink(&link, edit, &result);
  EXPECT_EQ(result, 0);
  link.msg = WM_MOUSEMOVE;
  OpenClickedLink(&link, edit, &result);
  link.msg = WM_LBUTTONDOWN;
  link.chrg = {39, 55};  // the file link
  OpenClickedLink(&link, edit, &result);
  // The text ends at position 55, so this range starts inside it and runs far past its end.
  link.chrg = {50, 5000};  // outside the text
  OpenClickedLink(&link, edit, &result);
  ASSERT_EQ(shell.opened.size(), 1u);
  EXPECT_EQ(shell.opened[0], "http://www.example.test/a");
  DestroyWindow(top);
}

TEST(Helpers, ExternalLinkGoesThroughTheRules) {
  CRecordingShell shell;
  EXPECT_TRUE(OpenExternalLink("mailto:bob@example.test", LINK_FROM_TEXT));
  // The same address is accepted from text but refused from the server, so the link's origin
  // counts as well as its scheme.
  EXPECT_FALSE(OpenExternalLink("mailto:bob@example.test", LINK_FROM_SERVER));
  EXPECT_FALSE(OpenExternalLink("C:\\windows\\notepad.exe", LINK_FROM_TEXT));
  EXPECT_EQ(shell.opened, std::vector<std::string>{"mailto:bob@example.test"});
}

}  // namespace
