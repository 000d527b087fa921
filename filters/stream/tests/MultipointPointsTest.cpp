/*
 * Checks the ordered list of points that a multipoint sender serves. Points are added with address
 * and port, but removal and reply probes find them by address alone and act on the first match, so
 * the order of adding matters when an address occurs twice. An accepted probe changes that point's
 * port and uses up its turn until ArmProbes is called. The last test changes the list on one
 * thread while another copies and walks it.
 */
#include "MultipointPoints.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using multipoint::Point;
using multipoint::PointList;

constexpr uint32_t kHost1 = 0x0A000001;  // 10.0.0.1
constexpr uint32_t kHost2 = 0x0A000002;
const uint8_t kProbe[] = {'B'};

// Reduces the points to address and port pairs in list order, so that a test can compare the whole
// list at once and notice a change to the wrong entry.
std::vector<std::pair<uint32_t, uint16_t>> Targets(const PointList& list)
{
    std::vector<std::pair<uint32_t, uint16_t>> out;
    for (const Point& p : list.Points())
        out.emplace_back(p.address, p.port);
    return out;
}


TEST(MultipointPoints, KeepTheirOrderAndRemoveTheFirstOfAnAddress)
{
    PointList list;
    list.Add(kHost1, 5000);
    list.Add(kHost2, 5000);
    list.Add(kHost1, 6000);
    using T = std::vector<std::pair<uint32_t, uint16_t>>;
    EXPECT_EQ(Targets(list), (T{{kHost1, 5000}, {kHost2, 5000}, {kHost1, 6000}}));
    // The port plays no part: of the two kHost1 entries the earlier one, 5000, goes and 6000
    // stays.
    EXPECT_TRUE(list.Remove(kHost1));
    EXPECT_EQ(Targets(list), (T{{kHost2, 5000}, {kHost1, 6000}}));
    EXPECT_FALSE(list.Remove(0x0A000009));
    EXPECT_TRUE(list.Remove(kHost1));
    EXPECT_TRUE(list.Remove(kHost2));
    EXPECT_FALSE(list.Remove(kHost2));
    EXPECT_TRUE(list.Points().empty());
}

TEST(MultipointPoints, ReplyProbeRetargetsTheFirstPointOfItsSourceOnce)
{
    PointList list;
    list.Add(kHost1, 5000);
    list.Add(kHost2, 5000);
    list.Add(kHost1, 6000);
    using T = std::vector<std::pair<uint32_t, uint16_t>>;

    // Not a probe, or from an address that is no point: nothing changes.
    const uint8_t twoBs[] = {'B', 'B'}, other[] = {'A'};
    EXPECT_FALSE(list.OfferProbe(twoBs, 2, kHost1, 7000));
    EXPECT_FALSE(list.OfferProbe(other, 1, kHost1, 7000));
    EXPECT_FALSE(list.OfferProbe(nullptr, 0, kHost1, 7000));
    EXPECT_FALSE(list.OfferProbe(kProbe, 1, 0x0A000009, 7000));
    EXPECT_EQ(Targets(list), (T{{kHost1, 5000}, {kHost2, 5000}, {kHost1, 6000}}));

    // Only the first kHost1 entry moves, from 5000 to 7000. The later one keeps 6000, and a second
    // probe does not fall through to it.
    EXPECT_TRUE(list.OfferProbe(kProbe, 1, kHost1, 7000));
    EXPECT_EQ(Targets(list), (T{{kHost1, 7000}, {kHost2, 5000}, {kHost1, 6000}}));
    // A second probe from that address moves nothing until the probes are armed again.
    EXPECT_FALSE(list.OfferProbe(kProbe, 1, kHost1, 7100));
    // The turn is counted per point, so kHost2 can still move after kHost1 has used its own.
    EXPECT_TRUE(list.OfferProbe(kProbe, 1, kHost2, 7200));
    EXPECT_EQ(Targets(list), (T{{kHost1, 7000}, {kHost2, 7200}, {kHost1, 6000}}));
    list.ArmProbes();
    EXPECT_TRUE(list.OfferProbe(kProbe, 1, kHost1, 7100));
    EXPECT_EQ(Targets(list), (T{{kHost1, 7100}, {kHost2, 7200}, {kHost1, 6000}}));
}

TEST(MultipointPoints, ProbesFromNoPeersEndpointMoveNothing)
{
    constexpr uint32_t kMulticast = 0xE0000001, kSubnetBroadcast = 0x0A0000FF;
    PointList list;
    // The list accepts multicast and broadcast addresses as targets. What is refused below is a
    // probe that claims to come from one.
    list.Add(kHost1, 5000);
    list.Add(kMulticast, 5000);
    list.Add(kSubnetBroadcast, 5000);
    using T = std::vector<std::pair<uint32_t, uint16_t>>;
    const std::vector<uint32_t> broadcasts = {kSubnetBroadcast};
    EXPECT_FALSE(list.OfferProbe(kProbe, 1, kHost1, 0, broadcasts));
    EXPECT_FALSE(list.OfferProbe(kProbe, 1, kMulticast, 7000, broadcasts));
    EXPECT_FALSE(list.OfferProbe(kProbe, 1, kSubnetBroadcast, 7000, broadcasts));
    EXPECT_EQ(Targets(list), (T{{kHost1, 5000}, {kMulticast, 5000}, {kSubnetBroadcast, 5000}}));
    // The probe with port 0 did not use up this point's turn.
    EXPECT_TRUE(list.OfferProbe(kProbe, 1, kHost1, 7000, broadcasts));
    EXPECT_EQ(Targets(list), (T{{kHost1, 7000}, {kMulticast, 5000}, {kSubnetBroadcast, 5000}}));
}

TEST(MultipointPoints, SendersWalkTheListWhileItChanges)
{
    PointList list;
    // The writer adds 2000 points and removes one on every odd pass, so 1000 stay. Each removal
    // finds an entry because the same pass has just added one.
    std::thread writer([&] {
        for (int i = 0; i < 2000; ++i) {
            list.Add(kHost1, static_cast<uint16_t>(i));
            list.OfferProbe(kProbe, 1, kHost1, 1);
            if (i % 2)
                list.Remove(kHost1);
        }
    });
    std::vector<Point> copy;
    for (int i = 0; i < 2000; ++i) {
        // The reader walks its own copy, so a change by the writer cannot invalidate the
        // iteration; the vector is reused between passes.
        list.CopyTo(copy);
        for (const Point& p : copy)
            ASSERT_EQ(p.address, kHost1);
    }
    // The size is final only once the writer has ended.
    writer.join();
    EXPECT_EQ(list.Points().size(), 1000u);
    list.SetFlag(true);
    EXPECT_TRUE(list.Flag());
}

}  // namespace
