#pragma once
// The UDP side of the network render filters: Windows Sockets start-up, a
// datagram socket that never blocks its caller, and the sender of one media
// stream (datagram framing, reply probes, statistics).

#include <winsock2.h>
#include <windows.h>
#include <strmif.h>

#include "AvStat.h"
#include "MediaDatagram.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// Holds Windows Sockets 2.0 for the lifetime of the object.
class WinsockUser {
public:
    WinsockUser();
    ~WinsockUser();
    WinsockUser(const WinsockUser&) = delete;
    WinsockUser& operator=(const WinsockUser&) = delete;
    bool Ok() const { return m_ok; }

private:
    bool m_ok = false;
};

// One non-blocking IPv4 datagram socket: a read or write the socket is not
// ready for fails (WSAEWOULDBLOCK), never waits.
class UdpSocket {
public:
    UdpSocket() = default;
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    bool Open();
    void Close();
    bool IsOpen() const { return m_socket != INVALID_SOCKET; }
    // Binds to any local address and the port (host order).
    bool Bind(uint16_t port);

    struct Datagram {
        std::size_t length = 0;
        uint32_t sourceAddress = 0;  // host order
        uint16_t sourcePort = 0;
    };
    // One waiting datagram into `buffer`, if any; a datagram longer than the
    // buffer is consumed and reported with the length `capacity + 1`.
    std::optional<Datagram> Poll(uint8_t* buffer, std::size_t capacity);
    // Waits up to `ms` milliseconds for the socket to take a datagram: 1 when
    // it does, 0 when the time ran out, SOCKET_ERROR when waiting failed.
    int WaitWritable(DWORD ms);
    // Watches the open socket for datagrams: ReadableEvent() is set when one
    // arrives, and each read sets it again while more wait.
    bool WatchReadable();
    HANDLE ReadableEvent() const { return m_readable; }
    // Without waiting, whether the watched socket got a datagram since the
    // last read (always true for a socket not watched). Consumes the event.
    bool DatagramArrived();
    // The local port (host order) the socket is bound to; 0 when unbound.
    uint16_t LocalPort();
    // The broadcast addresses (host order) of the subnets of the host's
    // interfaces; empty when they cannot be listed.
    std::vector<uint32_t> SubnetBroadcasts();
    // True when the whole datagram was taken; WSAGetLastError() tells why not.
    bool SendTo(const uint8_t* data, std::size_t length, uint32_t address, uint16_t port);

private:
    SOCKET m_socket = INVALID_SOCKET;
    HANDLE m_readable = nullptr;  // auto-reset; made by the first watch
    bool m_watched = false;
};

// The datagrams of one sender, numbered in sending order from 0 again after
// every Restart.
class DatagramFramer {
public:
    DatagramFramer() : m_buffer(MediaDatagram::kMaxSize) {}
    void Restart() { m_sequence.Restart(); }
    // Frames one sample with the next sequence number (a prefix of 0 is left
    // out) and returns the datagram's length: 0 when the payload is empty or
    // longer than MediaDatagram::kMaxPayload.
    std::size_t Frame(uint32_t prefix, const uint8_t* payload, std::size_t size, bool sync);
    // The last framed datagram was not sent: its number goes to the next one.
    void TakeBack() { m_sequence.TakeBack(); }
    const uint8_t* Data() const { return m_buffer.data(); }

private:
    DatagramSequence m_sequence;
    std::vector<uint8_t> m_buffer;
};

// The sender of one stream: one datagram per sample to its destination.
class StreamSender : public CAVStat {
public:
    StreamSender();
    ~StreamSender() override;

    // Opens the socket (closing any earlier one) for a destination: an
    // address (none: nothing is sent), the port, the reply wait (binds the
    // probe port, destination port + 2) and the relay prefix (0: none). The
    // sequence restarts at 0. E_FAIL when the socket cannot be made or bound.
    virtual HRESULT Open(std::optional<uint32_t> address, uint16_t port, bool replyWait, uint32_t prefix);
    virtual void Close();
    // Sends one sample. S_OK when sent; S_FALSE when there is nothing to send
    // or no destination yet; E_FAIL when it is too long, the socket is not
    // ready or takes less than the whole datagram.
    virtual HRESULT Send(IMediaSample* sample);
    HRESULT SendPayload(const uint8_t* data, std::size_t size, bool sync);

    bool IsOpen() const { return m_socket.IsOpen(); }
    const StreamDestination& Destination() const { return m_destination; }

private:
    // Takes at most one waiting datagram off the probe port.
    void CheckProbe();

    UdpSocket m_socket;
    std::vector<uint32_t> m_subnetBroadcasts;
    StreamDestination m_destination;
    DatagramFramer m_framer;
    uint32_t m_prefix = 0;
};
