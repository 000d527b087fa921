/*
 * Finds a free port by binding a probe socket on the loopback address, reading the port back and
 * closing the probe. Nothing reserves the port afterwards.
 */
#include "lmtest/LoopbackPort.h"

#include <winsock2.h>

namespace lmtest {

uint16_t UnusedLoopbackPort(int socketType) {
    WSADATA data{};
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0)
        return 0;
    uint16_t port = 0;
    SOCKET probe = ::socket(AF_INET, socketType, 0);
    if (probe != INVALID_SOCKET) {
        // Zeroing leaves sin_port at 0, which asks bind to choose a port.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int length = sizeof address;
        if (::bind(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
            ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port = ntohs(address.sin_port);
        ::closesocket(probe);
    }
    ::WSACleanup();
    return port;
}

}  // namespace lmtest
