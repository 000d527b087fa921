/*
 * Stores values in three kinds of container and adds a casting layer over pointer lists. CArray
 * keeps its elements in a std::vector and checks indexes before using them. CList and CMap
 * allocate one node per entry, and the node derives from __POSITION, so a POSITION is simply the
 * node's address: it survives insertions and the removal of other entries, but dangles once its
 * own entry is removed. CMap picks a bucket from HashKey and then compares keys with ==, so equal
 * keys must also hash equally.
 */
#pragma once
// Collection templates: CArray (growable array), CList (doubly linked list
// iterated by POSITION), CMap (hash map iterated by POSITION) and
// CTypedPtrList (a typed view of a pointer list).
//
// An index outside an array throws CInvalidArgException.

#include <afx.h>

#include <functional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

// The elements lie in one block, so a call that grows the array can move them and leave earlier
// element references and GetData pointers dangling.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
public:
    CArray() = default;

    INT_PTR GetSize() const { return static_cast<INT_PTR>(m_data.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    BOOL IsEmpty() const { return m_data.empty(); }
    // This is -1 for an empty array, so a loop that runs up to and including it does nothing.
    INT_PTR GetUpperBound() const { return GetSize() - 1; }
    // New elements are value-initialised; nGrowBy is kept for compatibility.
    void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1) {
        (void)nGrowBy;
        // Tested before the cast, because a negative size would turn into a huge size_t.
        if (nNewSize < 0)
            AfxThrowInvalidArgException();
        m_data.resize(static_cast<size_t>(nNewSize));
    }
    void FreeExtra() { m_data.shrink_to_fit(); }
    // The elements are destroyed but the capacity stays allocated; FreeExtra asks the vector to
    // give it back.
    void RemoveAll() { m_data.clear(); }

    const TYPE& GetAt(INT_PTR nIndex) const { return m_data[Checked(nIndex)]; }
    TYPE& GetAt(INT_PTR nIndex) { return m_data[Checked(nIndex)]; }
    void SetAt(INT_PTR nIndex, ARG_TYPE newElement) { m_data[Checked(nIndex)] = newElement; }
    const TYPE& ElementAt(INT_PTR nIndex) const { return GetAt(nIndex); }
    TYPE& ElementAt(INT_PTR nIndex) { return GetAt(nIndex); }
    // data() of an empty vector need not be null, so the empty case is turned into null
    // explicitly.
    const TYPE* GetData() const { return m_data.empty() ? nullptr : m_data.data(); }
    TYPE* GetData() { return m_data.empty() ? nullptr : m_data.data(); }
    const TYPE& operator[](INT_PTR nIndex) const { return GetAt(nIndex); }
    TYPE& operator[](INT_PTR nIndex) { return GetAt(nIndex); }

    void SetAtGrow(INT_PTR nIndex, ARG_TYPE newElement) {
        if (nIndex < 0)
            AfxThrowInvalidArgException();
        // Writing past the end grows the array first: with 2 elements, index 5 gives size 6, and
        // elements 2 to 4 are value-initialised.
        if (nIndex >= GetSize())
            SetSize(nIndex + 1);
        m_data[static_cast<size_t>(nIndex)] = newElement;
    }
    INT_PTR Add(ARG_TYPE newElement) {
        m_data.push_back(TYPE(newElement));
        return GetUpperBound();
    }
    // Returns the index of the first appended element, which is the old size: appending to 3
    // elements returns 3, even when src is empty.
    INT_PTR Append(const CArray& src) {
        INT_PTR first = GetSize();
        m_data.insert(m_data.end(), src.m_data.begin(), src.m_data.end());
        return first;
    }
    void Copy(const CArray& src) {
        if (this != &src)
            m_data = src.m_data;
    }
    void InsertAt(INT_PTR nIndex, ARG_TYPE newElement, INT_PTR nCount = 1) {
        if (nIndex < 0 || nCount < 0)
            AfxThrowInvalidArgException();
        // A gap before the insertion point is filled first, since insert() needs a position within
        // the vector. With 2 elements, InsertAt(5, x, 2) resizes to 5 and then puts x at 5 and 6,
        // giving size 7. An index equal to the size just appends.
        if (nIndex > GetSize())
            SetSize(nIndex);
        m_data.insert(m_data.begin() + nIndex, static_cast<size_t>(nCount), TYPE(newElement));
    }
    void InsertAt(INT_PTR nStartIndex, CArray* pNewArray) {
        if (nStartIndex < 0 || !pNewArray)
            AfxThrowInvalidArgException();
        if (nStartIndex > GetSize())
            SetSize(nStartIndex);
        // The copy allows pNewArray to be this array: vector::insert must not be given a range of
        // the vector it changes.
        std::vector<TYPE> items(pNewArray->m_data);
        m_data.insert(m_data.begin() + nStartIndex, items.begin(), items.end());
    }
    // The whole range must exist; it is not clipped. With 5 elements, RemoveAt(3, 2) leaves 3,
    // while RemoveAt(3, 3) throws and removes nothing. A count of 0 is accepted and changes
    // nothing.
    void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1) {
        if (nIndex < 0 || nCount < 0 || nIndex + nCount > GetSize())
            AfxThrowInvalidArgException();
        m_data.erase(m_data.begin() + nIndex, m_data.begin() + nIndex + nCount);
    }

private:
    // The element accessors and SetAt go through this test, so a bad index throws before the
    // vector is touched. An index equal to the size is already out of range.
    size_t Checked(INT_PTR nIndex) const {
        if (nIndex < 0 || nIndex >= GetSize())
            AfxThrowInvalidArgException();
        return static_cast<size_t>(nIndex);
    }
    std::vector<TYPE> m_data;
};

// The list owns its nodes. An end of the chain has a null link, and m_pHead and m_pTail are both
// null exactly when the list is empty.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject {
    // Deriving from __POSITION lets a node pointer be handed out as a POSITION and cast back in
    // Node().
    struct CNode : __POSITION {
        explicit CNode(ARG_TYPE value) : data(value) {}
        CNode* pNext = nullptr;
        CNode* pPrev = nullptr;
        TYPE data;
    };

public:
    explicit CList(INT_PTR nBlockSize = 10) { (void)nBlockSize; }
    ~CList() override { RemoveAll(); }

    INT_PTR GetCount() const { return m_nCount; }
    INT_PTR GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }

    TYPE& GetHead() { return Head()->data; }
    const TYPE& GetHead() const { return Head()->data; }
    TYPE& GetTail() { return Tail()->data; }
    const TYPE& GetTail() const { return Tail()->data; }

    TYPE RemoveHead() {
        CNode* node = Head();
        // The value is copied out first because Unlink deletes the node that holds it.
        TYPE value = node->data;
        Unlink(node);
        return value;
    }
    TYPE RemoveTail() {
        CNode* node = Tail();
        TYPE value = node->data;
        Unlink(node);
        return value;
    }
    POSITION AddHead(ARG_TYPE newElement) { return InsertBefore(GetHeadPosition(), newElement); }
    POSITION AddTail(ARG_TYPE newElement) { return InsertAfter(GetTailPosition(), newElement); }
    void AddHead(CList* pNewList) {
        // Walking the source backwards keeps its order: adding {1, 2} ahead of {3} puts 2 in
        // front, then 1, giving {1, 2, 3}.
        for (POSITION pos = pNewList->GetTailPosition(); pos;)
            AddHead(pNewList->GetPrev(pos));
    }
    void AddTail(CList* pNewList) {
        for (POSITION pos = pNewList->GetHeadPosition(); pos;)
            AddTail(pNewList->GetNext(pos));
    }
    void RemoveAll() {
        // Unlink moves m_pHead to the next node before deleting, so the loop ends when the list is
        // empty.
        while (m_pHead)
            Unlink(m_pHead);
    }

    POSITION GetHeadPosition() const { return m_pHead; }
    POSITION GetTailPosition() const { return m_pTail; }
    // The position moves on before the element is returned and becomes null after the last one. A
    // caller that saved the old position may therefore remove that node and continue. Passing a
    // null position throws, so loops test it first.
    TYPE& GetNext(POSITION& rPosition) {
        CNode* node = Node(rPosition);
        rPosition = node->pNext;
        return node->data;
    }
    const TYPE& GetNext(POSITION& rPosition) const {
        CNode* node = Node(rPosition);
        rPosition = node->pNext;
        return node->data;
    }
    TYPE& GetPrev(POSITION& rPosition) {
        CNode* node = Node(rPosition);
        rPosition = node->pPrev;
        return node->data;
    }
    const TYPE& GetPrev(POSITION& rPosition) const {
        CNode* node = Node(rPosition);
        rPosition = node->pPrev;
        return node->data;
    }
    TYPE& GetAt(POSITION position) { return Node(position)->data; }
    const TYPE& GetAt(POSITION position) const { return Node(position)->data; }
    void SetAt(POSITION pos, ARG_TYPE newElement) { Node(pos)->data = newElement; }
    void RemoveAt(POSITION position) { Unlink(Node(position)); }

    // A null position inserts at the head (InsertBefore) or the tail (InsertAfter).
    POSITION InsertBefore(POSITION position, ARG_TYPE newElement) {
        // AddHead on an empty list arrives here with a null position and a null head; both links
        // of the new node stay null, and Link makes it head and tail at once.
        CNode* next = position ? Node(position) : m_pHead;
        CNode* node = new CNode(newElement);
        node->pNext = next;
        node->pPrev = next ? next->pPrev : nullptr;
        Link(node);
        return node;
    }
    POSITION InsertAfter(POSITION position, ARG_TYPE newElement) {
        CNode* prev = position ? Node(position) : m_pTail;
        CNode* node = new CNode(newElement);
        node->pPrev = prev;
        node->pNext = prev ? prev->pNext : nullptr;
        Link(node);
        return node;
    }

    // The search begins after startAfter, so passing back the previous result finds the next
    // match; null searches from the head.
    POSITION Find(ARG_TYPE searchValue, POSITION startAfter = nullptr) const {
        CNode* node = startAfter ? Node(startAfter)->pNext : m_pHead;
        for (; node; node = node->pNext) {
            if (node->data == searchValue)
                return node;
        }
        return nullptr;
    }
    // Walks the chain from the head, so the cost grows with the index. Unlike an array index, one
    // out of range returns null instead of throwing.
    POSITION FindIndex(INT_PTR nIndex) const {
        if (nIndex < 0 || nIndex >= m_nCount)
            return nullptr;
        CNode* node = m_pHead;
        while (nIndex-- > 0)
            node = node->pNext;
        return node;
    }

private:
    // BEFORE_START_POSITION is the marker CMap starts iterating with and points to no node, so it
    // is refused like null. Whether the position belongs to this list is not checked; the caller
    // must ensure that.
    static CNode* Node(POSITION pos) {
        if (!pos || pos == BEFORE_START_POSITION)
            AfxThrowInvalidArgException();
        return static_cast<CNode*>(pos);
    }
    // GetHead and RemoveHead come through here, so on an empty list they throw instead of
    // following a null pointer.
    CNode* Head() const {
        if (!m_pHead)
            AfxThrowInvalidArgException();
        return m_pHead;
    }
    CNode* Tail() const {
        if (!m_pTail)
            AfxThrowInvalidArgException();
        return m_pTail;
    }
    // The node's pPrev and pNext are set; the neighbours learn of it.
    void Link(CNode* node) {
        if (node->pPrev)
            node->pPrev->pNext = node;
        else
            m_pHead = node;
        if (node->pNext)
            node->pNext->pPrev = node;
        else
            m_pTail = node;
        ++m_nCount;
    }
    // A missing neighbour means the node was an end, so the head or tail pointer moves instead.
    // The node is deleted here, which ends any POSITION or element reference to it.
    void Unlink(CNode* node) {
        if (node->pPrev)
            node->pPrev->pNext = node->pNext;
        else
            m_pHead = node->pNext;
        if (node->pNext)
            node->pNext->pPrev = node->pPrev;
        else
            m_pTail = node->pPrev;
        --m_nCount;
        delete node;
    }

    CNode* m_pHead = nullptr;
    CNode* m_pTail = nullptr;
    INT_PTR m_nCount = 0;
};

// Hash of a map key; text keys hash their characters.
template <class ARG_KEY>
inline UINT AFXAPI HashKey(ARG_KEY key) {
    using Key = std::remove_cv_t<std::remove_reference_t<ARG_KEY>>;
    // Without this branch a plain character pointer would be hashed by address, and two equal
    // texts in different buffers would land in different buckets. The text is read up to its
    // terminating zero, so a pointer key must not be null.
    if constexpr (std::is_convertible_v<Key, LPCSTR> && !std::is_integral_v<Key>)
        return static_cast<UINT>(std::hash<std::string_view>()(std::string_view(static_cast<LPCSTR>(key))));
    else if constexpr (std::is_convertible_v<Key, LPCWSTR> && !std::is_integral_v<Key>)
        return static_cast<UINT>(std::hash<std::wstring_view>()(std::wstring_view(static_cast<LPCWSTR>(key))));
    else
        return static_cast<UINT>(std::hash<Key>()(key));
}

// Each bucket heads a singly linked chain of the entries whose hash modulo the table size is its
// index. The table does not grow with the entries, so a large map should call InitHashTable while
// still empty to keep chains short.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject {
    struct CAssoc : __POSITION {
        CAssoc(ARG_KEY k, UINT h) : key(k), nHashValue(h) {}
        CAssoc* pNext = nullptr;
        KEY key;
        VALUE value{};
        // Kept so that GetNextAssoc can find the entry's bucket again without rehashing the key.
        UINT nHashValue;
    };

public:
    explicit CMap(INT_PTR nBlockSize = 10) { (void)nBlockSize; }
    ~CMap() override { RemoveAll(); }

    INT_PTR GetCount() const { return m_nCount; }
    INT_PTR GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }

    // A missing key leaves rValue untouched and, unlike operator[], adds no entry.
    BOOL Lookup(ARG_KEY key, VALUE& rValue) const {
        CAssoc* assoc = Find(key);
        if (!assoc)
            return FALSE;
        rValue = assoc->value;
        return TRUE;
    }
    // The value of the key, inserted value-initialised when missing.
    VALUE& operator[](ARG_KEY key) {
        if (CAssoc* assoc = Find(key))
            return assoc->value;
        // The table is made on first insertion, since a modulo by zero buckets is undefined.
        if (m_buckets.empty())
            InitHashTable(17);
        UINT hash = HashKey<ARG_KEY>(key);
        CAssoc* assoc = new CAssoc(key, hash);
        // A reference to the bucket slot, so the new entry can be put at the front of its chain.
        // With 17 buckets, hash 20 goes to bucket 3.
        CAssoc*& bucket = m_buckets[hash % m_buckets.size()];
        assoc->pNext = bucket;
        bucket = assoc;
        ++m_nCount;
        return assoc->value;
    }
    void SetAt(ARG_KEY key, ARG_VALUE newValue) { (*this)[key] = newValue; }
    BOOL RemoveKey(ARG_KEY key) {
        if (m_buckets.empty())
            return FALSE;
        // link points at the pointer that leads to the current entry, be it the bucket slot or a
        // predecessor's pNext, so removing the first entry needs no special case.
        CAssoc** link = &m_buckets[HashKey<ARG_KEY>(key) % m_buckets.size()];
        for (; *link; link = &(*link)->pNext) {
            if ((*link)->key == key) {
                CAssoc* gone = *link;
                *link = gone->pNext;
                delete gone;
                --m_nCount;
                return TRUE;
            }
        }
        return FALSE;
    }
    void RemoveAll() {
        // Taken by reference so each slot ends up null; the table keeps its size for later
        // insertions.
        for (CAssoc*& bucket : m_buckets) {
            while (bucket) {
                CAssoc* next = bucket->pNext;
                delete bucket;
                bucket = next;
            }
        }
        m_nCount = 0;
    }

    // The start of an iteration, or null for an empty map.
    POSITION GetStartPosition() const { return m_nCount ? BEFORE_START_POSITION : nullptr; }
    // Returns the current entry and moves the position to the next, or to null after the last. The
    // next entry is found before returning, so the caller may remove the key just returned, but
    // not the one the position now points to. The order follows the buckets, not insertion.
    void GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const {
        CAssoc* assoc = rNextPosition == BEFORE_START_POSITION ? FirstFrom(0)
                                                               : static_cast<CAssoc*>(rNextPosition);
        if (!assoc)
            AfxThrowInvalidArgException();
        rKey = assoc->key;
        rValue = assoc->value;
        // At the end of a chain the search resumes in the following bucket: an entry with hash 20
        // among 17 buckets sits in 3, so the scan starts at 4.
        rNextPosition = assoc->pNext ? assoc->pNext : FirstFrom(assoc->nHashValue % m_buckets.size() + 1);
    }
    UINT GetHashTableSize() const { return static_cast<UINT>(m_buckets.size()); }
    void InitHashTable(UINT hashSize, BOOL bAllocNow = TRUE) {
        (void)bAllocNow;
        // Resizing changes the bucket of existing entries, and they are not moved, so a request on
        // a filled map is ignored. A size of 0 is ignored too.
        if (m_nCount == 0 && hashSize > 0)
            m_buckets.assign(hashSize, nullptr);
    }

private:
    CAssoc* Find(ARG_KEY key) const {
        if (m_buckets.empty())
            return nullptr;
        for (CAssoc* assoc = m_buckets[HashKey<ARG_KEY>(key) % m_buckets.size()]; assoc; assoc = assoc->pNext) {
            if (assoc->key == key)
                return assoc;
        }
        return nullptr;
    }
    // Returns null when bucket equals the table size, which is how iteration ends after the last
    // bucket.
    CAssoc* FirstFrom(size_t bucket) const {
        for (; bucket < m_buckets.size(); ++bucket) {
            if (m_buckets[bucket])
                return m_buckets[bucket];
        }
        return nullptr;
    }

    std::vector<CAssoc*> m_buckets;
    INT_PTR m_nCount = 0;
};

// A list of pointers of one type over CObList or CPtrList.
template <class BASE_CLASS, class TYPE>
class CTypedPtrList : public BASE_CLASS {
public:
    // These methods hide the base ones and add casts, nothing else. The casts are unchecked, so a
    // pointer of another type added through the base class would come back as TYPE unnoticed.
    // Removing an entry does not delete the object it points to.
    explicit CTypedPtrList(INT_PTR nBlockSize = 10) : BASE_CLASS(nBlockSize) {}

    TYPE GetHead() const { return static_cast<TYPE>(BASE_CLASS::GetHead()); }
    TYPE GetTail() const { return static_cast<TYPE>(BASE_CLASS::GetTail()); }
    TYPE RemoveHead() { return static_cast<TYPE>(BASE_CLASS::RemoveHead()); }
    TYPE RemoveTail() { return static_cast<TYPE>(BASE_CLASS::RemoveTail()); }
    TYPE GetNext(POSITION& rPosition) const { return static_cast<TYPE>(BASE_CLASS::GetNext(rPosition)); }
    TYPE GetPrev(POSITION& rPosition) const { return static_cast<TYPE>(BASE_CLASS::GetPrev(rPosition)); }
    TYPE GetAt(POSITION position) const { return static_cast<TYPE>(BASE_CLASS::GetAt(position)); }
    // Declaring this name hides every AddHead overload of the base class; those need a
    // BASE_CLASS:: qualifier.
    POSITION AddHead(TYPE newElement) { return BASE_CLASS::AddHead(newElement); }
    POSITION AddTail(TYPE newElement) { return BASE_CLASS::AddTail(newElement); }
    void SetAt(POSITION pos, TYPE newElement) { BASE_CLASS::SetAt(pos, newElement); }
    POSITION InsertBefore(POSITION pos, TYPE newElement) { return BASE_CLASS::InsertBefore(pos, newElement); }
    POSITION InsertAfter(POSITION pos, TYPE newElement) { return BASE_CLASS::InsertAfter(pos, newElement); }
    POSITION Find(TYPE searchValue, POSITION startAfter = nullptr) const {
        return BASE_CLASS::Find(searchValue, startAfter);
    }
};
