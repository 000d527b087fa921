#pragma once
// The destination points of a multipoint sender: IPv4 addresses and ports in
// the order they were added, shared by the senders of one filter. Every
// operation takes the list's own lock, held only for the operation itself.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace multipoint {

struct Point {
    uint32_t address = 0;  // host byte order
    uint16_t port = 0;
    bool probed = false;   // a reply probe has set its port since the probes were armed
};

class PointList {
public:
    void Add(uint32_t address, uint16_t port);
    // Removes the first point with this address, whatever its port; false when
    // there is none.
    bool Remove(uint32_t address);

    // A datagram that arrived on a sender's probe port. A reply probe from a
    // peer's endpoint (Ipv4::IsPeerEndpoint) makes the first point whose
    // address is its source take its source port, once for that point until
    // the probes are armed again; true then.
    bool OfferProbe(const uint8_t* data, std::size_t length, uint32_t sourceAddress, uint16_t sourcePort,
                    const std::vector<uint32_t>& subnetBroadcasts = {});
    // Lets every point take one probe again (a sender opening).
    void ArmProbes();

    // Copies the points into `out`, reusing its storage.
    void CopyTo(std::vector<Point>& out) const;
    std::vector<Point> Points() const;

    // A flag kept with the list for its users; nothing here reads it.
    void SetFlag(bool flag);
    bool Flag() const;

private:
    mutable std::mutex mutex_;
    std::vector<Point> points_;
    bool flag_ = false;
};

}  // namespace multipoint
