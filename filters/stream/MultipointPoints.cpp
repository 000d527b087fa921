/*
 * Keeps destinations in one vector that interface calls edit while streaming threads send. Senders
 * walk a copy made by CopyTo, not the vector itself. OfferProbe writes back the port a peer was
 * heard from, at most once per point between two calls of ArmProbes.
 */
#include "MultipointPoints.h"

#include <algorithm>

#include "MediaDatagram.h"

namespace multipoint {

void PointList::Add(uint32_t address, uint16_t port)
{
    std::lock_guard<std::mutex> lock(mutex_);
    points_.push_back(Point{address, port, false});
}

bool PointList::Remove(uint32_t address)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = std::find_if(points_.begin(), points_.end(), [&](const Point& p) { return p.address == address; });
    if (it == points_.end())
        return false;
    points_.erase(it);
    return true;
}

// With two points for one address, say ports 5000 and 6000, a probe from port 7000 changes the
// first to 7000; a second probe finds that same point, already probed, and is refused.
bool PointList::OfferProbe(const uint8_t* data, std::size_t length, uint32_t sourceAddress, uint16_t sourcePort,
                           const std::vector<uint32_t>& subnetBroadcasts)
{
    if (!ReplyProbe::Is(data, length) || !Ipv4::IsPeerEndpoint(sourceAddress, sourcePort, subnetBroadcasts))
        return false;
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = std::find_if(points_.begin(), points_.end(),
                           [&](const Point& p) { return p.address == sourceAddress; });
    if (it == points_.end() || it->probed)
        return false;
    it->port = sourcePort;
    it->probed = true;
    return true;
}

void PointList::ArmProbes()
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (Point& p : points_)
        p.probed = false;
}

void PointList::CopyTo(std::vector<Point>& out) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    out.assign(points_.begin(), points_.end());
}

std::vector<Point> PointList::Points() const
{
    std::vector<Point> out;
    // CopyTo takes the lock; holding it here as well would deadlock, as std::mutex is not
    // recursive.
    CopyTo(out);
    return out;
}

void PointList::SetFlag(bool flag)
{
    std::lock_guard<std::mutex> lock(mutex_);
    flag_ = flag;
}

bool PointList::Flag() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return flag_;
}

}  // namespace multipoint
