/*
 * Forwards UDP datagrams by stream id on a worker thread. A registration arriving on the receive
 * socket files its source address and port under the id it names, and a datagram on the send
 * socket goes to the receiver filed under its own id. Start opens both sockets before the thread
 * that uses them, and Stop joins that thread before closing them. The receiver map is shared with
 * IsRegistered on the caller's thread, so m_mutex guards it.
 */
#include <winsock2.h>

#include <lmtest/RelayStandIn.h>
#include <lmtest/RelayProtocol.h>

#include <vector>

namespace {

// Port 0 lets the system choose; getsockname then reads back the port really taken.
SOCKET BoundSocket(uint32_t address, uint16_t port, uint16_t* bound)
{
    SOCKET s = socket(AF_INET, SOCK_DGRAM, 0);
    if (s == INVALID_SOCKET)
        return s;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(address);
    local.sin_port = htons(port);
    int length = sizeof local;
    if (bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        closesocket(s);
        return INVALID_SOCKET;
    }
    *bound = ntohs(local.sin_port);
    return s;
}

}  // namespace

bool RelayStandIn::Start(uint32_t address, uint16_t sendPort, uint16_t receivePort)
{
    Stop();
    WSADATA data{};
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
        return false;
    // Set before the sockets are opened, so that Stop balances WSAStartup on the failure path too.
    m_started = true;
    m_send = BoundSocket(address, sendPort, &m_sendPort);
    m_receive = BoundSocket(address, receivePort, &m_receivePort);
    if (m_send == kNoSocket || m_receive == kNoSocket) {
        Stop();
        return false;
    }
    // The Stop above left the flag set; Run would return at once if it were not cleared before the
    // thread starts.
    m_stop = false;
    m_thread = std::thread([this] { Run(); });
    return true;
}

void RelayStandIn::Stop()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    for (UINT_PTR* s : {&m_send, &m_receive}) {
        if (*s != kNoSocket)
            closesocket(*s);
        *s = kNoSocket;
    }
    if (m_started)
        WSACleanup();
    m_started = false;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_receivers.clear();
}

bool RelayStandIn::IsRegistered(uint32_t streamId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_receivers.count(streamId) != 0;
}

void RelayStandIn::Run()
{
    std::vector<uint8_t> buffer(65536);
    while (!m_stop) {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(m_send, &set);
        FD_SET(m_receive, &set);
        // Bounds how long Stop waits for the thread to look at m_stop again.
        timeval wait{0, 50 * 1000};
        if (select(0, &set, nullptr, nullptr, &wait) <= 0)
            continue;
        sockaddr_in from{};
        int fromLength = sizeof from;
        if (FD_ISSET(m_receive, &set)) {
            int n = recvfrom(m_receive, reinterpret_cast<char*>(buffer.data()), int(buffer.size()), 0,
                             reinterpret_cast<sockaddr*>(&from), &fromLength);
            if (n > 0) {
                if (auto id = RelayProtocol::ParseRegister(buffer.data(), std::size_t(n))) {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_receivers[*id] = {ntohl(from.sin_addr.s_addr), ntohs(from.sin_port)};
                }
            }
        }
        if (FD_ISSET(m_send, &set)) {
            fromLength = sizeof from;
            int n = recvfrom(m_send, reinterpret_cast<char*>(buffer.data()), int(buffer.size()), 0,
                             reinterpret_cast<sockaddr*>(&from), &fromLength);
            auto id = n > 0 ? RelayProtocol::StreamIdOf(buffer.data(), std::size_t(n)) : std::nullopt;
            if (!id)
                continue;
            Receiver receiver{};
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                // A datagram whose id has no registration is dropped, not queued.
                auto found = m_receivers.find(*id);
                if (found == m_receivers.end())
                    continue;
                receiver = found->second;
            }
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_addr.s_addr = htonl(receiver.address);
            to.sin_port = htons(receiver.port);
            // Sent from the receive socket, so it comes from the port the receiver registered
            // with; the id stays in the datagram.
            if (sendto(m_receive, reinterpret_cast<const char*>(buffer.data()), n, 0,
                       reinterpret_cast<const sockaddr*>(&to), sizeof to) == n)
                ++m_forwarded;
        }
    }
}
