// The stand-in media replicator as a program for trials on one host:
//     LmRelay [send port [receive port]]
// forwards on loopback (1973 and 1974 by default) until Enter is pressed.
#include <lmtest/RelayProtocol.h>
#include <lmtest/RelayStandIn.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    auto port = [&](int index, uint16_t fallback) {
        return argc > index ? uint16_t(std::strtoul(argv[index], nullptr, 10)) : fallback;
    };
    RelayStandIn relay;
    if (!relay.Start(0x7F000001, port(1, RelayProtocol::kSendPort), port(2, RelayProtocol::kReceivePort))) {
        std::fprintf(stderr, "LmRelay: cannot bind the relay ports\n");
        return 1;
    }
    std::printf("LmRelay: senders to 127.0.0.1:%u, receivers register at 127.0.0.1:%u; Enter stops\n",
                relay.SendPort(), relay.ReceivePort());
    std::getchar();
    relay.Stop();
    std::printf("LmRelay: %u datagrams forwarded\n", relay.Forwarded());
    return 0;
}
