/*
 * Sends media samples as single UDP datagrams through a non-blocking socket. StreamSender::Open
 * makes the socket and resets the destination and the numbering; Send unwraps a sample and hands
 * it to SendPayload, which may first read a probe that can settle the destination, then frames the
 * payload in the framer's buffer and sends it from there. UdpSocket takes and returns addresses
 * and ports in host order and converts them at each system call. A WinsockUser must be alive, with
 * Ok() true, while sockets are in use.
 */
#include "UdpSender.h"

#include <ws2tcpip.h>

#include <exception>

WinsockUser::WinsockUser()
{
    WSADATA data{};
    m_ok = WSAStartup(MAKEWORD(2, 0), &data) == 0;
}

WinsockUser::~WinsockUser()
{
    // WSACleanup may balance only a WSAStartup that succeeded, so the constructor keeps the
    // result.
    if (m_ok)
        WSACleanup();
}

UdpSocket::~UdpSocket()
{
    // The socket goes first: it may still be tied to the event by WSAEventSelect.
    Close();
    if (m_readable)
        CloseHandle(m_readable);
}

bool UdpSocket::Open()
{
    Close();
    m_socket = socket(AF_INET, SOCK_DGRAM, 0);
    if (m_socket == INVALID_SOCKET)
        return false;
    // Non-blocking: a read or write the socket is not ready for fails at
    // once, without a select() before every datagram.
    u_long nonBlocking = 1;
    if (ioctlsocket(m_socket, FIONBIO, &nonBlocking) != 0) {
        Close();
        return false;
    }
    return true;
}

void UdpSocket::Close()
{
    if (m_socket != INVALID_SOCKET) {
        closesocket(m_socket);
        m_socket = INVALID_SOCKET;
    }
    // The event handle outlives the socket for the next WatchReadable. A signal left in it from an
    // earlier socket costs one read that finds nothing.
    m_watched = false;
}

bool UdpSocket::Bind(uint16_t port)
{
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(port);
    return bind(m_socket, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0;
}

std::optional<UdpSocket::Datagram> UdpSocket::Poll(uint8_t* buffer, std::size_t capacity)
{
    if (!IsOpen())
        return std::nullopt;
    sockaddr_in from{};
    int fromLength = sizeof from;
    int n = recvfrom(m_socket, reinterpret_cast<char*>(buffer), int(capacity), 0, reinterpret_cast<sockaddr*>(&from),
                     &fromLength);
    Datagram datagram;
    datagram.sourceAddress = ntohl(from.sin_addr.s_addr);
    datagram.sourcePort = ntohs(from.sin_port);
    // Winsock reports a datagram longer than the buffer as an error, though it has taken it off
    // the queue. With a 2-byte buffer, a 5-byte datagram comes back with length 3, so it cannot
    // pass for one of exactly 2 bytes.
    if (n == SOCKET_ERROR) {
        if (WSAGetLastError() != WSAEMSGSIZE)
            return std::nullopt;
        datagram.length = capacity + 1;
    } else {
        datagram.length = std::size_t(n);
    }
    return datagram;
}

bool UdpSocket::WatchReadable()
{
    if (!IsOpen())
        return false;
    if (!m_readable)
        m_readable = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    // If watching fails, m_watched stays false and DatagramArrived answers true, so a caller falls
    // back to plain reads.
    m_watched = m_readable && WSAEventSelect(m_socket, m_readable, FD_READ) == 0;
    return m_watched;
}

bool UdpSocket::DatagramArrived()
{
    // A check of the event is one server call where a read that finds
    // nothing is two.
    return !m_watched || WaitForSingleObject(m_readable, 0) == WAIT_OBJECT_0;
}

int UdpSocket::WaitWritable(DWORD ms)
{
    if (!IsOpen())
        return SOCKET_ERROR;
    fd_set set;
    FD_ZERO(&set);
    FD_SET(m_socket, &set);
    // select() wants seconds and microseconds: 1500 ms becomes 1 s and 500000 us.
    timeval wait{long(ms / 1000), long(ms % 1000) * 1000};
    return select(0, nullptr, &set, nullptr, &wait);
}

uint16_t UdpSocket::LocalPort()
{
    sockaddr_in local{};
    int length = sizeof local;
    if (!IsOpen() || getsockname(m_socket, reinterpret_cast<sockaddr*>(&local), &length) != 0)
        return 0;
    return ntohs(local.sin_port);
}

std::vector<uint32_t> UdpSocket::SubnetBroadcasts()
{
    std::vector<uint32_t> broadcasts;
    // Room for 32 interfaces; if the list does not fit, the call fails and the result is empty.
    INTERFACE_INFO interfaces[32];
    DWORD bytes = 0;
    if (!IsOpen() || WSAIoctl(m_socket, SIO_GET_INTERFACE_LIST, nullptr, 0, interfaces, sizeof interfaces, &bytes,
                              nullptr, nullptr) != 0)
        return broadcasts;
    for (DWORD i = 0; i < bytes / sizeof(INTERFACE_INFO); ++i) {
        const uint32_t address = ntohl(interfaces[i].iiAddress.AddressIn.sin_addr.s_addr);
        // The broadcast address is the interface address with all host bits set. A 30-bit mask
        // leaves ~mask at 3 and is kept; a 31-bit mask leaves 1 and is skipped.
        const uint32_t mask = ntohl(interfaces[i].iiNetmask.AddressIn.sin_addr.s_addr);
        // Subnets of one or two addresses have no broadcast address.
        if (~mask >= 3)
            broadcasts.push_back(address | ~mask);
    }
    return broadcasts;
}

bool UdpSocket::SendTo(const uint8_t* data, std::size_t length, uint32_t address, uint16_t port)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(address);
    to.sin_port = htons(port);
    int n = sendto(m_socket, reinterpret_cast<const char*>(data), int(length), 0, reinterpret_cast<const sockaddr*>(&to),
                   sizeof to);
    return n != SOCKET_ERROR && std::size_t(n) == length;
}

std::size_t DatagramFramer::Frame(uint32_t prefix, const uint8_t* payload, std::size_t size, bool sync)
{
    // The number is taken before the datagram is built, so SendPayload checks the size before it
    // comes here.
    uint8_t sequenceByte = MediaDatagram::SequenceByte(m_sequence.Next(), sync);
    return MediaDatagram::Build(m_buffer.data(), m_buffer.size(), prefix, sequenceByte, payload, size);
}

StreamSender::StreamSender() = default;

// The qualified name makes this a direct call: the derived part is already gone when a base
// destructor runs.
StreamSender::~StreamSender() { StreamSender::Close(); }

HRESULT StreamSender::Open(std::optional<uint32_t> address, uint16_t port, bool replyWait, uint32_t prefix)
{
    Close();
    // A refused address does not fail Open; the stream starts as if none had been given.
    if (address && !StreamDestination::IsAllowed(*address))
        address.reset();
    m_destination = StreamDestination(address, port, replyWait);
    m_framer.Restart();
    m_prefix = prefix;
    if (!m_socket.Open())
        return E_FAIL;
    // Listed once per Open for CheckProbe, so interfaces that change later are noticed at the next
    // Open.
    m_subnetBroadcasts = m_socket.SubnetBroadcasts();
    if (replyWait) {
        // A destination port of 5000 listens on 5002. Any failure here closes the socket again, so
        // IsOpen() is false after a failed Open.
        auto probePort = ReplyProbe::PortFor(port);
        if (!probePort || !m_socket.Bind(*probePort) || !m_socket.WatchReadable()) {
            m_socket.Close();
            return E_FAIL;
        }
    }
    return S_OK;
}

void StreamSender::Close() { m_socket.Close(); }

void StreamSender::CheckProbe()
{
    if (!m_socket.DatagramArrived())
        return;
    uint8_t probe[2];
    if (auto datagram = m_socket.Poll(probe, sizeof probe)) {
        m_destination.OfferProbe(probe, datagram->length, datagram->sourceAddress, datagram->sourcePort,
                                 m_subnetBroadcasts);
    }
}

HRESULT StreamSender::SendPayload(const uint8_t* data, std::size_t size, bool sync)
{
    if (size == 0)
        return S_FALSE;
    if (size > MediaDatagram::kMaxPayload)
        return E_FAIL;
    // A probe changes the destination only while it waits for one.
    if (m_destination.WaitsForReply())
        CheckProbe();
    // Checked before framing, so a sample dropped for want of a destination uses up no sequence
    // number.
    if (!m_destination.CanSend())
        return S_FALSE;
    std::size_t length = m_framer.Frame(m_prefix, data, size, sync);
    if (length == 0)
        return E_FAIL;
    if (!m_socket.SendTo(m_framer.Data(), length, *m_destination.Address(), m_destination.Port())) {
        // A socket not ready to take it sent nothing: no failure, and the
        // sequence number goes to the next datagram.
        if (WSAGetLastError() == WSAEWOULDBLOCK) {
            m_framer.TakeBack();
            return E_FAIL;
        }
        // Any other failure is counted and keeps its number, which leaves a gap in the sequence.
        CountFailure();
        return E_FAIL;
    }
    CountSample(DWORD(size));
    return S_OK;
}

HRESULT StreamSender::Send(IMediaSample* sample)
{
    if (!sample)
        return E_POINTER;
    try {
        long size = sample->GetActualDataLength();
        // The length is signed; a negative one must be caught before the cast would turn it into a
        // huge size.
        if (size <= 0)
            return S_FALSE;
        if (std::size_t(size) > MediaDatagram::kMaxPayload)
            return E_FAIL;
        BYTE* data = nullptr;
        HRESULT hr = sample->GetPointer(&data);
        if (FAILED(hr))
            return hr;
        // IsSyncPoint answers S_FALSE for an ordinary sample, which SUCCEEDED() would accept,
        // hence the comparison with S_OK.
        return SendPayload(data, std::size_t(size), sample->IsSyncPoint() == S_OK);
    } catch (const std::exception&) {
        return E_FAIL;
    }
}
