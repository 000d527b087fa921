#include "MultipointSender.h"

MultipointSender::MultipointSender(multipoint::PointList* points)
    : buffer_(1 + MediaDatagram::kMaxPayload), points_(points)
{
}

MultipointSender::~MultipointSender() { Close(); }

HRESULT MultipointSender::Open(uint32_t address, uint16_t port)
{
    Close();
    destination_ = {};
    destination_.sin_family = AF_INET;
    destination_.sin_port = htons(port);
    destination_.sin_addr.s_addr = htonl(address);

    auto probePort = ReplyProbe::PortFor(port);
    if (!probePort)
        return E_FAIL;
    socket_ = socket(AF_INET, SOCK_DGRAM, 0);
    sequence_.Restart();
    if (socket_ == INVALID_SOCKET)
        return E_FAIL;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(*probePort);
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    if (bind(socket_, reinterpret_cast<const sockaddr*>(&local), sizeof local) == SOCKET_ERROR) {
        Close();
        return E_FAIL;
    }
    points_->ArmProbes();
    return S_OK;
}

void MultipointSender::Close()
{
    if (socket_ != INVALID_SOCKET)
        closesocket(socket_);
    socket_ = INVALID_SOCKET;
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
        if (socket_ == INVALID_SOCKET)
            return E_FAIL;
        TakeProbe();
        uint8_t sequenceByte = MediaDatagram::SequenceByte(sequence_.Next(), sample->IsSyncPoint() == S_OK);
        std::size_t size = MediaDatagram::Build(buffer_.data(), buffer_.size(), 0, sequenceByte, data,
                                                static_cast<std::size_t>(length));
        if (size == 0)
            return E_FAIL;
        return SendToPoints(static_cast<int>(size));
    } catch (...) {
        return E_FAIL;
    }
}

void MultipointSender::TakeProbe()
{
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(socket_, &readable);
    timeval now{0, 0};
    if (select(0, &readable, nullptr, nullptr, &now) != 1)
        return;
    // A datagram longer than one byte fails the read and is discarded.
    char byte = 0;
    sockaddr_in source{};
    int sourceLength = sizeof source;
    int got = recvfrom(socket_, &byte, 1, 0, reinterpret_cast<sockaddr*>(&source), &sourceLength);
    if (got == 1)
        points_->OfferProbe(reinterpret_cast<const uint8_t*>(&byte), 1, ntohl(source.sin_addr.s_addr),
                            ntohs(source.sin_port));
}

HRESULT MultipointSender::SendToPoints(int length)
{
    // Sent from a copy, so that no list change waits for the socket.
    points_->CopyTo(targets_);
    const DWORD start = GetTickCount();
    for (const multipoint::Point& point : targets_) {
        for (;;) {
            fd_set writable;
            FD_ZERO(&writable);
            FD_SET(socket_, &writable);
            timeval step{0, 1000};
            int ready = select(0, nullptr, &writable, nullptr, &step);
            if (ready == SOCKET_ERROR)
                return E_FAIL;
            if (ready > 0)
                break;
            if (GetTickCount() - start >= kWriteWaitMs)
                return S_OK;
        }
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(point.port);
        to.sin_addr.s_addr = htonl(point.address);
        // A short or failed send does not stop the walk.
        sendto(socket_, reinterpret_cast<const char*>(buffer_.data()), length, 0,
               reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }
    return S_OK;
}
