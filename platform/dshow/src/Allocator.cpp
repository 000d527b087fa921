/*
 * Keeps a pool of media buffers and hands them out again and again, so that streaming needs no
 * allocation per sample. Commit has the derived class fill the free list through Alloc; GetBuffer
 * pops a sample or waits on a semaphore, and the sample's last Release pushes it back through
 * ReleaseBuffer. m_cs guards the free list, the counters and the committed state, while a sample's
 * own fields have no lock. SetProperties must come before the first Commit, and Commit before
 * GetBuffer.
 */
#include <windows.h>
#include <dshow.h>

#include <climits>
#include <cstddef>
#include <cstring>
#include <new>

#include "Guard.h"
#include "lmdshow/Allocator.h"
#include "lmdshow/MediaType.h"

// Wraps memory that it does not own: the destructor frees the attached media type but not pBuffer.
// The name and the HRESULT pointer are ignored.
CMediaSample::CMediaSample(LPCSTR, CBaseAllocator* pAllocator, HRESULT*, BYTE* pBuffer, LONG length)
    : m_pBuffer(pBuffer), m_cbBuffer(length), m_pAllocator(pAllocator) {}

CMediaSample::~CMediaSample() { DeleteMediaType(m_pMediaType); }

STDMETHODIMP CMediaSample::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IMediaSample) || IsEqualIID(riid, IID_IMediaSample2))
        return GetInterface(static_cast<IMediaSample2*>(this), ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CMediaSample::AddRef() { return InterlockedIncrement(&m_cRef); }

// The last Release recycles the sample instead of deleting it. Once ReleaseBuffer has run, another
// thread may hold the sample or the allocator may be gone with it, so no member may be touched
// afterwards and the local count is returned.
STDMETHODIMP_(ULONG) CMediaSample::Release() {
    LONG count = InterlockedDecrement(&m_cRef);
    if (count == 0) {
        // Back to the pool with nothing of this use left on it.
        m_dwFlags = 0;
        m_dwTypeSpecificFlags = 0;
        m_dwStreamId = AM_STREAM_MEDIA;
        DeleteMediaType(m_pMediaType);
        m_pMediaType = nullptr;
        m_pAllocator->ReleaseBuffer(this);
    }
    return static_cast<ULONG>(count);
}

// Does not free the old memory, and counts the whole new block as data: 4096 bytes set both the
// size and the actual length to 4096.
HRESULT CMediaSample::SetPointer(BYTE* pBuffer, LONG cBytes) {
    if (cBytes < 0)
        return VFW_E_BUFFER_OVERFLOW;
    m_pBuffer = pBuffer;
    m_cbBuffer = cBytes;
    m_lActual = cBytes;
    return S_OK;
}

STDMETHODIMP CMediaSample::GetPointer(BYTE** ppBuffer) {
    if (!ppBuffer)
        return E_POINTER;
    *ppBuffer = m_pBuffer;
    return S_OK;
}

STDMETHODIMP_(LONG) CMediaSample::GetSize() { return m_cbBuffer; }

// With a start of 1000 and no stop, the end becomes 1001 and the result is VFW_S_NO_STOP_TIME.
// That is a success code, so a caller that needs a real stop time must compare with S_OK.
STDMETHODIMP CMediaSample::GetTime(REFERENCE_TIME* pTimeStart, REFERENCE_TIME* pTimeEnd) {
    if (!pTimeStart || !pTimeEnd)
        return E_POINTER;
    if (!(m_dwFlags & AM_SAMPLE_TIMEVALID))
        return VFW_E_SAMPLE_TIME_NOT_SET;
    *pTimeStart = m_Start;
    if (m_dwFlags & AM_SAMPLE_STOPVALID) {
        *pTimeEnd = m_End;
        return S_OK;
    }
    *pTimeEnd = m_Start + 1;
    return VFW_S_NO_STOP_TIME;
}

STDMETHODIMP CMediaSample::SetTime(REFERENCE_TIME* pTimeStart, REFERENCE_TIME* pTimeEnd) {
    if (!pTimeStart) {
        if (pTimeEnd)
            return E_POINTER;
        m_dwFlags &= ~(AM_SAMPLE_TIMEVALID | AM_SAMPLE_STOPVALID);
        return S_OK;
    }
    m_Start = *pTimeStart;
    m_dwFlags |= AM_SAMPLE_TIMEVALID;
    if (pTimeEnd) {
        m_End = *pTimeEnd;
        m_dwFlags |= AM_SAMPLE_STOPVALID;
    } else {
        // Drops a stop time left by an earlier call; GetTime would otherwise pair the new start
        // with the old m_End.
        m_dwFlags &= ~AM_SAMPLE_STOPVALID;
    }
    return S_OK;
}

STDMETHODIMP CMediaSample::IsSyncPoint() { return (m_dwFlags & AM_SAMPLE_SPLICEPOINT) ? S_OK : S_FALSE; }

STDMETHODIMP CMediaSample::SetSyncPoint(BOOL bIsSyncPoint) {
    if (bIsSyncPoint)
        m_dwFlags |= AM_SAMPLE_SPLICEPOINT;
    else
        m_dwFlags &= ~AM_SAMPLE_SPLICEPOINT;
    return S_OK;
}

STDMETHODIMP CMediaSample::IsPreroll() { return (m_dwFlags & AM_SAMPLE_PREROLL) ? S_OK : S_FALSE; }

STDMETHODIMP CMediaSample::SetPreroll(BOOL bIsPreroll) {
    if (bIsPreroll)
        m_dwFlags |= AM_SAMPLE_PREROLL;
    else
        m_dwFlags &= ~AM_SAMPLE_PREROLL;
    return S_OK;
}

STDMETHODIMP_(LONG) CMediaSample::GetActualDataLength() { return m_lActual; }

STDMETHODIMP CMediaSample::SetActualDataLength(LONG length) {
    if (length < 0 || length > m_cbBuffer)
        return VFW_E_BUFFER_OVERFLOW;
    m_lActual = length;
    return S_OK;
}

// The caller gets its own copy and must free it; S_FALSE with a null pointer means no type change.
STDMETHODIMP CMediaSample::GetMediaType(AM_MEDIA_TYPE** ppMediaType) {
    if (!ppMediaType)
        return E_POINTER;
    if (!(m_dwFlags & AM_SAMPLE_TYPECHANGED) || !m_pMediaType) {
        *ppMediaType = nullptr;
        return S_FALSE;
    }
    *ppMediaType = CreateMediaType(m_pMediaType);
    return *ppMediaType ? S_OK : E_OUTOFMEMORY;
}

// Stores a private copy, so the caller keeps its argument. AM_SAMPLE_TYPECHANGED follows
// m_pMediaType: it is cleared for null and when the copy fails, and by then the old type is
// already gone.
STDMETHODIMP CMediaSample::SetMediaType(AM_MEDIA_TYPE* pMediaType) {
    // Our own type handed back (through SetProperties) stays as it is.
    if (pMediaType && pMediaType == m_pMediaType) {
        // Going on would delete the very type that is about to be copied.
        m_dwFlags |= AM_SAMPLE_TYPECHANGED;
        return S_OK;
    }
    DeleteMediaType(m_pMediaType);
    m_pMediaType = nullptr;
    if (!pMediaType) {
        m_dwFlags &= ~AM_SAMPLE_TYPECHANGED;
        return S_OK;
    }
    m_pMediaType = CreateMediaType(pMediaType);
    if (!m_pMediaType) {
        m_dwFlags &= ~AM_SAMPLE_TYPECHANGED;
        return E_OUTOFMEMORY;
    }
    m_dwFlags |= AM_SAMPLE_TYPECHANGED;
    return S_OK;
}

STDMETHODIMP CMediaSample::IsDiscontinuity() { return (m_dwFlags & AM_SAMPLE_DATADISCONTINUITY) ? S_OK : S_FALSE; }

STDMETHODIMP CMediaSample::SetDiscontinuity(BOOL bDiscontinuity) {
    if (bDiscontinuity)
        m_dwFlags |= AM_SAMPLE_DATADISCONTINUITY;
    else
        m_dwFlags &= ~AM_SAMPLE_DATADISCONTINUITY;
    return S_OK;
}

STDMETHODIMP CMediaSample::GetMediaTime(LONGLONG* pTimeStart, LONGLONG* pTimeEnd) {
    if (!pTimeStart || !pTimeEnd)
        return E_POINTER;
    // This bit shares m_dwFlags with the AM_SAMPLE flags but stays internal: GetProperties masks
    // it out and SetProperties preserves it.
    if (!(m_dwFlags & Sample_MediaTimeValid))
        return VFW_E_MEDIA_TIME_NOT_SET;
    *pTimeStart = m_MediaStart;
    *pTimeEnd = m_MediaEnd;
    return S_OK;
}

STDMETHODIMP CMediaSample::SetMediaTime(LONGLONG* pTimeStart, LONGLONG* pTimeEnd) {
    if (!pTimeStart && !pTimeEnd) {
        m_dwFlags &= ~Sample_MediaTimeValid;
        return S_OK;
    }
    if (!pTimeStart || !pTimeEnd)
        return E_POINTER;
    m_MediaStart = *pTimeStart;
    m_MediaEnd = *pTimeEnd;
    m_dwFlags |= Sample_MediaTimeValid;
    return S_OK;
}

// Fills a complete structure, then copies as many leading bytes as the caller has room for. With
// 16 bytes the caller gets cbData, the two flag words and lActual, but no times.
STDMETHODIMP CMediaSample::GetProperties(DWORD cbProperties, BYTE* pbProperties) {
    if (cbProperties == 0)
        return S_OK;
    if (!pbProperties)
        return E_POINTER;
    AM_SAMPLE2_PROPERTIES props{};
    props.cbData = cbProperties < sizeof props ? cbProperties : sizeof props;
    props.dwTypeSpecificFlags = m_dwTypeSpecificFlags;
    props.dwSampleFlags = m_dwFlags & ~Sample_MediaTimeValid;
    props.lActual = m_lActual;
    props.tStart = m_Start;
    props.tStop = m_End;
    props.dwStreamId = m_dwStreamId;
    // Lends the sample's own pointer, unlike GetMediaType: the receiver must not free it, and it
    // ends when the sample is recycled or gets another type.
    props.pMediaType = (m_dwFlags & AM_SAMPLE_TYPECHANGED) ? m_pMediaType : nullptr;
    props.pbBuffer = m_pBuffer;
    props.cbBuffer = m_cbBuffer;
    std::memcpy(pbProperties, &props, props.cbData);
    return S_OK;
}

// Accepts a structure that is cut short: a field is applied only if cbProperties reaches its end,
// and the others keep their values. The range checks run before the first change, so input they
// refuse leaves the sample as it was.
STDMETHODIMP CMediaSample::SetProperties(DWORD cbProperties, const BYTE* pbProperties) {
    if (cbProperties == 0)
        return S_OK;
    if (!pbProperties)
        return E_POINTER;
    AM_SAMPLE2_PROPERTIES props{};
    std::memcpy(&props, pbProperties, cbProperties < sizeof props ? cbProperties : sizeof props);
    if (props.cbData != cbProperties || cbProperties > sizeof props)
        return E_INVALIDARG;
    // `end` is the offset just past a field. dwSampleFlags ends at 12, so a size of 12 covers it
    // and a size of 8 does not.
    auto covers = [&](size_t end) { return cbProperties >= end; };
    // The buffer itself cannot be replaced through the properties.
    if (covers(offsetof(AM_SAMPLE2_PROPERTIES, cbBuffer) + sizeof props.cbBuffer) &&
        (props.pbBuffer != m_pBuffer || props.cbBuffer != m_cbBuffer))
        return E_INVALIDARG;
    if (covers(offsetof(AM_SAMPLE2_PROPERTIES, lActual) + sizeof props.lActual) &&
        (props.lActual < 0 || props.lActual > m_cbBuffer))
        return VFW_E_BUFFER_OVERFLOW;
    if (covers(offsetof(AM_SAMPLE2_PROPERTIES, pMediaType) + sizeof props.pMediaType) &&
        (props.dwSampleFlags & AM_SAMPLE_TYPECHANGED)) {
        HRESULT hr = SetMediaType(props.pMediaType);
        if (FAILED(hr))
            return hr;
    }
    if (covers(offsetof(AM_SAMPLE2_PROPERTIES, dwTypeSpecificFlags) + sizeof(DWORD)))
        m_dwTypeSpecificFlags = props.dwTypeSpecificFlags;
    if (covers(offsetof(AM_SAMPLE2_PROPERTIES, dwSampleFlags) + sizeof(DWORD))) {
        // The caller's flags replace ours except for two bits: media-time validity keeps its
        // state, and AM_SAMPLE_TYPECHANGED holds only with a type attached. If the structure ends
        // before pMediaType, that is the type from earlier.
        DWORD mediaTime = m_dwFlags & Sample_MediaTimeValid;
        bool typeChanged = (props.dwSampleFlags & AM_SAMPLE_TYPECHANGED) && m_pMediaType;
        m_dwFlags = (props.dwSampleFlags & ~(Sample_MediaTimeValid | AM_SAMPLE_TYPECHANGED)) | mediaTime |
                    (typeChanged ? AM_SAMPLE_TYPECHANGED : 0);
        if (!typeChanged) {
            DeleteMediaType(m_pMediaType);
            m_pMediaType = nullptr;
        }
    }
    if (covers(offsetof(AM_SAMPLE2_PROPERTIES, lActual) + sizeof(LONG)))
        m_lActual = props.lActual;
    if (covers(offsetof(AM_SAMPLE2_PROPERTIES, tStart) + sizeof(REFERENCE_TIME)))
        m_Start = props.tStart;
    if (covers(offsetof(AM_SAMPLE2_PROPERTIES, tStop) + sizeof(REFERENCE_TIME)))
        m_End = props.tStop;
    if (covers(offsetof(AM_SAMPLE2_PROPERTIES, dwStreamId) + sizeof(DWORD)))
        m_dwStreamId = props.dwStreamId;
    return S_OK;
}

// The semaphore starts at 0 because it counts wake-ups for blocked GetBuffer calls, not free
// buffers. phr is written only on failure, so the caller must initialise it.
CBaseAllocator::CBaseAllocator(LPCSTR pName, LPUNKNOWN pUnk, HRESULT* phr)
    : CUnknown(pName, pUnk), m_hSem(CreateSemaphoreA(nullptr, 0, LONG_MAX, nullptr)) {
    if (!m_hSem && phr)
        *phr = E_OUTOFMEMORY;
}

CBaseAllocator::~CBaseAllocator() {
    if (m_hSem)
        CloseHandle(m_hSem);
}

HRESULT STDMETHODCALLTYPE CBaseAllocator::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    if (IsEqualIID(riid, IID_IMemAllocator))
        return GetInterface(static_cast<IMemAllocator*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

// Only records the layout; m_bChanged makes the next Commit call Alloc even if a pool exists.
// Refused while a sample is out, because rebuilding the pool would take its memory away.
STDMETHODIMP CBaseAllocator::SetProperties(ALLOCATOR_PROPERTIES* pRequest, ALLOCATOR_PROPERTIES* pActual) {
    if (!pRequest || !pActual)
        return E_POINTER;
    CAutoLock lock(&m_cs);
    if (m_bCommitted)
        return VFW_E_ALREADY_COMMITTED;
    if (m_lAllocated != m_lFree)
        return VFW_E_BUFFERS_OUTSTANDING;
    if (pRequest->cBuffers < 0 || pRequest->cbBuffer < 0 || pRequest->cbPrefix < 0)
        return E_INVALIDARG;
    m_lCount = pRequest->cBuffers;
    m_lSize = pRequest->cbBuffer;
    m_lAlignment = pRequest->cbAlign;
    m_lPrefix = pRequest->cbPrefix;
    m_bChanged = TRUE;
    *pActual = *pRequest;
    return S_OK;
}

STDMETHODIMP CBaseAllocator::GetProperties(ALLOCATOR_PROPERTIES* pProps) {
    if (!pProps)
        return E_POINTER;
    CAutoLock lock(&m_cs);
    pProps->cBuffers = m_lCount;
    pProps->cbBuffer = m_lSize;
    pProps->cbAlign = m_lAlignment;
    pProps->cbPrefix = m_lPrefix;
    return S_OK;
}

STDMETHODIMP CBaseAllocator::Commit() {
    return Guarded([&]() -> HRESULT {
        CAutoLock lock(&m_cs);
        if (m_bCommitted)
            return S_OK;
        if (m_lCount <= 0 || m_lSize <= 0)
            return VFW_E_SIZENOTSET;
        // Samples of an earlier commit still out: keep them, they come back.
        m_bDecommitInProgress = FALSE;
        // An unchanged pool goes straight back into service: with 4 samples allocated and 1 still
        // out, Commit succeeds with 3 free.
        if (m_lAllocated == 0 || m_bChanged) {
            if (m_lAllocated != m_lFree)
                return VFW_E_BUFFERS_OUTSTANDING;
            HRESULT hr = Alloc();
            if (FAILED(hr))
                return hr;
            m_bChanged = FALSE;
        }
        m_bCommitted = TRUE;
        return S_OK;
    });
}

STDMETHODIMP CBaseAllocator::Decommit() {
    CAutoLock lock(&m_cs);
    if (!m_bCommitted)
        return S_OK;
    m_bCommitted = FALSE;
    m_bDecommitInProgress = TRUE;
    // Waiters wake and find the allocator decommitted.
    if (m_lWaiting > 0) {
        // One post for each waiter. The count is zeroed with it, or a later ReleaseBuffer would
        // post for threads that have already left.
        ReleaseSemaphore(m_hSem, m_lWaiting, nullptr);
        m_lWaiting = 0;
    }
    FreeIfIdle();
    return S_OK;
}

// Call with m_cs held. With 4 allocated and 1 out, Decommit leaves the flag set, and the return of
// that sample raises m_lFree to 4 and calls Free. Clearing the flag makes Free run once per
// decommit.
void CBaseAllocator::FreeIfIdle() {
    if (m_bDecommitInProgress && m_lFree == m_lAllocated) {
        m_bDecommitInProgress = FALSE;
        Free();
    }
}

// Blocks until a sample is free, or returns VFW_E_TIMEOUT at once with AM_GBF_NOWAIT. The sample
// arrives with one reference, which the caller owns, and with its whole buffer as the actual
// length.
STDMETHODIMP CBaseAllocator::GetBuffer(IMediaSample** ppBuffer, REFERENCE_TIME* pStartTime,
                                       REFERENCE_TIME* pEndTime, DWORD dwFlags) {
    if (!ppBuffer)
        return E_POINTER;
    *ppBuffer = nullptr;
    CMediaSample* sample = nullptr;
    // A wake-up promises nothing: another caller may have taken the sample, or Decommit may have
    // posted, so each round checks again under the lock.
    for (;;) {
        {
            CAutoLock lock(&m_cs);
            if (!m_bCommitted)
                return VFW_E_NOT_COMMITTED;
            if (m_pFreeList) {
                sample = m_pFreeList;
                m_pFreeList = sample->m_pNext;
                sample->m_pNext = nullptr;
                --m_lFree;
                break;
            }
            if (dwFlags & AM_GBF_NOWAIT)
                return VFW_E_TIMEOUT;
            // Counted before the lock is left, so a sample returned just before the wait still
            // posts the semaphore, which remembers it.
            ++m_lWaiting;
        }
        WaitForSingleObject(m_hSem, INFINITE);
    }
    // The sample keeps its allocator alive while it is out.
    NonDelegatingAddRef();
    sample->m_cRef = 1;
    sample->m_lActual = sample->m_cbBuffer;
    sample->m_dwFlags = 0;
    if (pStartTime)
        sample->SetTime(pStartTime, pEndTime);
    *ppBuffer = sample;
    return S_OK;
}

// Runs when a sample's count reaches zero. pBuffer must be a CMediaSample of this pool with no
// references left; the cast and the push rely on it.
STDMETHODIMP CBaseAllocator::ReleaseBuffer(IMediaSample* pBuffer) {
    if (!pBuffer)
        return E_POINTER;
    auto* sample = static_cast<CMediaSample*>(static_cast<IMediaSample2*>(pBuffer));
    {
        CAutoLock lock(&m_cs);
        sample->m_pNext = m_pFreeList;
        m_pFreeList = sample;
        ++m_lFree;
        if (m_lWaiting > 0) {
            --m_lWaiting;
            ReleaseSemaphore(m_hSem, 1, nullptr);
        }
        FreeIfIdle();
    }
    // Drops the reference taken in GetBuffer, outside the lock because it may be the last one and
    // destroy m_cs with the allocator.
    NonDelegatingRelease();
    return S_OK;
}

CMemAllocator::CMemAllocator(LPCSTR pName, LPUNKNOWN pUnk, HRESULT* phr) : CBaseAllocator(pName, pUnk, phr) {}

// Samples in use hold references on the allocator, so by now they are all back on the list that
// ReallyFree walks.
CMemAllocator::~CMemAllocator() {
    Decommit();
    ReallyFree();
}

CUnknown* CMemAllocator::CreateInstance(LPUNKNOWN pUnk, HRESULT* phr) {
    return new CMemAllocator("Memory allocator", pUnk, phr);
}

STDMETHODIMP CMemAllocator::SetProperties(ALLOCATOR_PROPERTIES* pRequest, ALLOCATOR_PROPERTIES* pActual) {
    if (!pRequest || !pActual)
        return E_POINTER;
    LONG align = pRequest->cbAlign == 0 ? 1 : pRequest->cbAlign;
    // Only a power of two passes: 16 & 15 is 0, but 24 & 23 is 16.
    if (align < 0 || (align & (align - 1)) != 0)
        return VFW_E_BADALIGN;
    ALLOCATOR_PROPERTIES adjusted = *pRequest;
    adjusted.cbAlign = align;
    // Each buffer with its prefix starts aligned.
    LONG whole = adjusted.cbBuffer + adjusted.cbPrefix;
    // For 100 bytes, a prefix of 10 and alignment 16, whole is 110, rounded 112 and cbBuffer 102,
    // so pActual can report more than was asked for.
    LONG rounded = (whole + align - 1) & ~(align - 1);
    adjusted.cbBuffer = rounded - adjusted.cbPrefix;
    return CBaseAllocator::SetProperties(&adjusted, pActual);
}

// Commit calls this under m_cs with no sample out. One block is cut into strides of prefix plus
// buffer: with prefix 10 and size 102, the data of sample 2 starts at 2 * 112 + 10 = 234.
HRESULT CMemAllocator::Alloc() {
    ReallyFree();
    LONG stride = m_lSize + m_lPrefix;
    SIZE_T total = static_cast<SIZE_T>(stride) * static_cast<SIZE_T>(m_lCount);
    m_pBuffer = static_cast<BYTE*>(VirtualAlloc(nullptr, total, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    if (!m_pBuffer)
        return E_OUTOFMEMORY;
    for (LONG i = 0; i < m_lCount; ++i) {
        auto* sample = new (std::nothrow)
            CMediaSample("Memory sample", this, nullptr, m_pBuffer + i * stride + m_lPrefix, m_lSize);
        if (!sample) {
            // The samples made so far are already on the free list, so they go together with the
            // block.
            ReallyFree();
            return E_OUTOFMEMORY;
        }
        sample->m_pNext = m_pFreeList;
        m_pFreeList = sample;
        ++m_lFree;
        ++m_lAllocated;
    }
    return S_OK;
}

// m_lAllocated keeps its value, which tells Commit that the pool can be reused.
void CMemAllocator::Free() {
    // The memory stays for a later Commit with the same properties; it goes
    // when the properties change or the allocator goes.
}

void CMemAllocator::ReallyFree() {
    while (m_pFreeList) {
        CMediaSample* next = m_pFreeList->m_pNext;
        delete m_pFreeList;
        m_pFreeList = next;
    }
    m_lFree = 0;
    m_lAllocated = 0;
    if (m_pBuffer) {
        VirtualFree(m_pBuffer, 0, MEM_RELEASE);
        m_pBuffer = nullptr;
    }
}

HRESULT CreateMemoryAllocator(IMemAllocator** ppAllocator) {
    if (!ppAllocator)
        return E_POINTER;
    return Guarded([&]() -> HRESULT {
        HRESULT hr = S_OK;
        auto* allocator = new CMemAllocator("Memory allocator", nullptr, &hr);
        // The object has not been handed out yet, so it is deleted directly instead of released.
        if (FAILED(hr)) {
            delete allocator;
            return hr;
        }
        return allocator->NonDelegatingQueryInterface(IID_IMemAllocator, reinterpret_cast<void**>(ppAllocator));
    });
}
