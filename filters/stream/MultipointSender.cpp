#include "MultipointSender.h"

MultipointSender::MultipointSender(multipoint::PointList* points) : points_(points) {}

HRESULT MultipointSender::Open(uint16_t port)
{
    Close();
    auto probePort = ReplyProbe::PortFor(port);
    if (!probePort)
        return E_FAIL;
    const bool opened = socket_.Open();
    framer_.Restart();
    if (!opened)
        return E_FAIL;
    if (!socket_.Bind(*probePort) || !socket_.WatchReadable()) {
        Close();
        return E_FAIL;
    }
    subnetBroadcasts_ = socket_.SubnetBroadcasts();
    points_->ArmProbes();
    return S_OK;
}

HRESULT MultipointSender::Send(IMediaSample* sample)
{
    try {
        LONG length = sample->GetActualDataLength();
        if (length <= 0 || static_cast<std::size_t>(length) > MediaDatagram::kMaxPayload)
            return S_OK;
        BYTE* data = nullptr;
        HRESULT hr = sample->GetPointer(&data);
        if (FAILED(hr))
            return hr;
        if (!socket_.IsOpen())
            return E_FAIL;
        TakeProbe();
        std::size_t size = framer_.Frame(0, data, static_cast<std::size_t>(length), sample->IsSyncPoint() == S_OK);
        if (size == 0)
            return E_FAIL;
        return SendToPoints(size);
    } catch (...) {
        return E_FAIL;
    }
}

void MultipointSender::TakeProbe()
{
    // A datagram longer than one byte fails the read and is discarded.
    if (!socket_.DatagramArrived())
        return;
    uint8_t byte = 0;
    auto datagram = socket_.Poll(&byte, 1);
    if (datagram && datagram->length == 1)
        points_->OfferProbe(&byte, 1, datagram->sourceAddress, datagram->sourcePort, subnetBroadcasts_);
}

HRESULT MultipointSender::SendToPoints(std::size_t length)
{
    // Sent from a copy, so that no list change waits for the socket.
    points_->CopyTo(targets_);
    const DWORD start = GetTickCount();
    for (const multipoint::Point& point : targets_) {
        // A short or failed send does not stop the walk; a socket not ready
        // for the datagram is waited for.
        while (!socket_.SendTo(framer_.Data(), length, point.address, point.port) &&
               WSAGetLastError() == WSAEWOULDBLOCK) {
            int ready = socket_.WaitWritable(1);
            if (ready == SOCKET_ERROR)
                return E_FAIL;
            if (GetTickCount() - start >= kWriteWaitMs)
                return S_OK;
        }
    }
    return S_OK;
}
