#pragma once
// The stand-in media replicator: a UDP forwarder that takes the senders'
// datagrams on its send port and hands each stream to the receiver that
// registered for its id on its receive port (see RelayProtocol.h).

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>

class RelayStandIn {
public:
    RelayStandIn() = default;
    ~RelayStandIn() { Stop(); }
    RelayStandIn(const RelayStandIn&) = delete;
    RelayStandIn& operator=(const RelayStandIn&) = delete;

    // Binds both ports (host order; 0: the system chooses) on the address
    // and starts forwarding. False when a port cannot be bound.
    bool Start(uint32_t address, uint16_t sendPort, uint16_t receivePort);
    void Stop();

    uint16_t SendPort() const { return m_sendPort; }
    uint16_t ReceivePort() const { return m_receivePort; }
    // Datagrams forwarded so far.
    uint32_t Forwarded() const { return m_forwarded; }
    bool IsRegistered(uint32_t streamId);

private:
    void Run();

    struct Receiver {
        uint32_t address;
        uint16_t port;
    };

    static constexpr UINT_PTR kNoSocket = ~UINT_PTR(0);
    bool m_started = false;
    UINT_PTR m_send = kNoSocket;  // SOCKET values
    UINT_PTR m_receive = kNoSocket;
    uint16_t m_sendPort = 0;
    uint16_t m_receivePort = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<uint32_t> m_forwarded{0};
    std::mutex m_mutex;
    std::map<uint32_t, Receiver> m_receivers;
    std::thread m_thread;
};
