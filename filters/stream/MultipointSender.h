#pragma once
// The UDP sender of one pin of the multipoint render filter: one socket bound
// to the pin's port + 2 (where reply probes arrive), each sample sent as one
// datagram to every destination point.

#include <winsock2.h>
#include <windows.h>
#include <strmif.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "MultipointPoints.h"
#include "UdpSender.h"

class MultipointSender {
public:
    explicit MultipointSender(multipoint::PointList* points);
    MultipointSender(const MultipointSender&) = delete;
    MultipointSender& operator=(const MultipointSender&) = delete;

    // A new socket bound to any local address and port + 2; the sequence
    // starts again. Datagrams go to the points only: broadcast is never
    // enabled. E_FAIL when the socket cannot be had or bound.
    HRESULT Open(uint16_t port);
    void Close() { socket_.Close(); }
    bool IsOpen() const { return socket_.IsOpen(); }

    // Takes at most one waiting reply probe, then sends the sample to every
    // point in list order. Samples of 0 or more than 32000 bytes send nothing
    // (S_OK). E_FAIL without a socket or when waiting for it fails. While the
    // socket does not take datagrams the sender waits in 1 ms steps, but never
    // longer than kWriteWaitMs for one sample; the points not reached by then
    // get nothing.
    HRESULT Send(IMediaSample* sample);

    static constexpr DWORD kWriteWaitMs = 100;

private:
    void TakeProbe();
    HRESULT SendToPoints(std::size_t length);

    UdpSocket socket_;
    std::vector<uint32_t> subnetBroadcasts_;
    DatagramFramer framer_;
    std::vector<multipoint::Point> targets_;
    multipoint::PointList* points_;
};
