// The date-time picker, the shaded slider, item-id lists and the shell
// folder tree under Wine: a few checks each.
#include "lmshell/FlatDateTimeCtrl.h"
#include "lmshell/MacSliderCtrl.h"
#include "lmshell/ShellTree.h"

#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace mfc;
using namespace lmtest;

// Runs once around the whole test program, not around each test. The window classes for date, bar
// and tree controls must be registered before a test creates such a control, and COM has to be
// initialised on this thread before the shell folder tree is used. CoUninitialize in TearDown
// balances the CoInitialize.
struct ShellSetUp : ::testing::Environment {
    void SetUp() override
    {
        InitCommonControls();
        INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_DATE_CLASSES | ICC_BAR_CLASSES | ICC_TREEVIEW_CLASSES};
        InitCommonControlsEx(&icc);
        ::CoInitialize(nullptr);
    }
    void TearDown() override { ::CoUninitialize(); }
};
// The pointer is kept so that registration happens as a static initialiser, ahead of the test run.
// The test framework takes ownership of the environment, so it must not be deleted here.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new ShellSetUp);

// Pixels of the date field that are not the window colour.
int DatePixels(CFlatDateTimeCtrl& picker)
{
    // ClientPixel calls UpdateWindow before it reads, so this invalidation makes the first read
    // below repaint the control with its present value.
    picker.Invalidate();
    int xFrom = 4;
    // The first child window found, if there is one, is taken as the check box. Its rectangle
    // comes back in screen coordinates and is converted before counting starts two pixels to the
    // right of it; with no child, counting starts at x = 4.
    if (HWND hCheck = ::FindWindowExA(picker.m_hWnd, nullptr, nullptr, nullptr)) {
        CRect rcCheck;
        ::GetWindowRect(hCheck, &rcCheck);
        picker.ScreenToClient(&rcCheck);
        xFrom = rcCheck.right + 2;
    }
    const COLORREF window = ::GetSysColor(COLOR_WINDOW);
    int others = 0;
    // The bounds suit the 200 by 24 picker of the test below: rows 3 to 16 stay off the top and
    // bottom edges, and columns stop at 149, short of the drop button at the right.
    for (int x = xFrom; x < 150; ++x)
        for (int y = 3; y < 17; ++y)
            others += ClientPixel(picker.m_hWnd, x, y) != window;
    return others;
}

TEST(FlatDateTime, AValueThatIsNotValidShowsNoDate)
{
    HostWnd host;
    CFlatDateTimeCtrl picker;
    ASSERT_TRUE(picker.Create(WS_CHILD | WS_VISIBLE | DTS_SHOWNONE, CRect(0, 0, 200, 24), &host, 1));
    ASSERT_TRUE(picker.SetTime(COleDateTime(2004, 3, 14, 0, 0, 0)));
    COleDateTime value;
    ASSERT_TRUE(picker.GetTime(value));
    EXPECT_EQ(value.GetStatus(), COleDateTime::valid);
    SYSTEMTIME st = {};
    // The qualified call goes past the derived class's GetTime and asks the base class, which
    // shows that the date reached the control itself.
    EXPECT_EQ(picker.CDateTimeCtrl::GetTime(&st), static_cast<DWORD>(GDT_VALID));
    EXPECT_EQ(st.wYear, 2004);

    // A value marked invalid is accepted, but reads back as null rather than invalid. Its date
    // part is then the fixed day 9 February 1975, so callers have to look at the status before
    // using m_dt.
    COleDateTime bad;
    bad.SetStatus(COleDateTime::invalid);
    ASSERT_TRUE(picker.SetTime(bad));
    ASSERT_TRUE(picker.GetTime(value));
    EXPECT_EQ(value.GetStatus(), COleDateTime::null);
    EXPECT_EQ(value.m_dt, COleDateTime(1975, 2, 9, 0, 0, 0).m_dt);
    // No date drawn: the field between the "none" check box (a child window
    // on this platform) and the drop button is the window colour.
    EXPECT_EQ(DatePixels(picker), 0);
    // Counter-check: the same pixel area must show something for a valid date, otherwise the zero
    // above would prove nothing.
    ASSERT_TRUE(picker.SetTime(COleDateTime(2004, 3, 14, 0, 0, 0)));
    EXPECT_GT(DatePixels(picker), 0);
}

TEST(ShadedSlider, SelectionAndThumbAreShaded)
{
    HostWnd host;
    CMacSliderCtrl slider;
    slider.SetSelectionColor(RGB(255, 0, 0));
    slider.SetThumbColor(RGB(0, 0, 204));
    ASSERT_TRUE(slider.Create(WS_CHILD | WS_VISIBLE | TBS_HORZ | TBS_BOTH | TBS_NOTICKS | TBS_ENABLESELRANGE,
                              CRect(0, 0, 300, 30), &host, 1));
    slider.SetRange(0, 100);
    // With a range of 0 to 100, positions read as percentages of the channel. The selection covers
    // 20 to 60 and the thumb sits at 90, which leaves 40 inside the selection and 80 outside both.
    slider.SetSelection(20, 60);
    slider.SetPos(90);
    slider.Invalidate();
    CRect channel;
    slider.GetChannelRect(&channel);
    const int y = (channel.top + channel.bottom) / 2;
    // Samples one pixel halfway down the channel. For a channel 200 pixels wide, a share of 40
    // gives left + 80. The colour must match exactly.
    auto redAt = [&](int share) {
        const int x = channel.left + channel.Width() * share / 100;
        return ClientPixel(slider.m_hWnd, x, y) == RGB(255, 0, 0);
    };
    EXPECT_TRUE(redAt(40));
    EXPECT_FALSE(redAt(80));
    CRect thumb;
    slider.GetThumbRect(&thumb);
    int thumbPixels = 0;
    for (int x = thumb.left; x < thumb.right; ++x)
        for (int yy = thumb.top; yy < thumb.bottom; ++yy)
            thumbPixels += ClientPixel(slider.m_hWnd, x, yy) == RGB(0, 0, 204);
    // Shading may alter part of the thumb, so not every pixel is required to match; the count must
    // exceed one full row of the plain thumb colour.
    EXPECT_GT(thumbPixels, thumb.Width());

    // An empty range draws no selection.
    slider.SetRange(50, 50);
    // Range and selection both have zero length here, a case where scaling by the length of the
    // range would divide by zero. The point that was red before must no longer be, while the
    // selection still reads back as 50.
    slider.SetSelection(50, 50);
    slider.Invalidate();
    EXPECT_FALSE(redAt(40));
    int first = -1;
    int last = -1;
    slider.GetSelection(first, last);
    EXPECT_EQ(first, 50);
}

// Builds an item-id list of items of the given sizes (each filled with its size).
std::vector<BYTE> ListOf(std::vector<USHORT> sizes)
{
    std::vector<BYTE> bytes;
    for (USHORT cb : sizes) {
        // An item starts with its size as two bytes, low byte first, and that size includes the
        // two bytes themselves. Hence cb - 2 filler bytes follow, and a size below 2 must not be
        // passed.
        bytes.push_back(static_cast<BYTE>(cb & 0xFF));
        bytes.push_back(static_cast<BYTE>(cb >> 8));
        bytes.insert(bytes.end(), cb - 2, static_cast<BYTE>(cb));
    }
    // A zero size ends the list. Sizes 20 and 14 therefore make 20 + 14 + 2 = 36 bytes.
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

TEST(ShellPidl, SizesAndConcatenation)
{
    CShellPidl shell;
    std::vector<BYTE> two = ListOf({20, 14});
    EXPECT_EQ(shell.GetSize(reinterpret_cast<LPCITEMIDLIST>(two.data())), 36u);
    EXPECT_EQ(shell.GetSize(nullptr), 0u);
    // Next steps over the first item by its stored size, so it lands 20 bytes in, on the item of
    // size 14.
    EXPECT_EQ(reinterpret_cast<BYTE*>(shell.Next(reinterpret_cast<LPCITEMIDLIST>(two.data()))), two.data() + 20);

    std::vector<BYTE> one = ListOf({10});
    // A null first list counts as empty: the result is a copy of the second, terminator included.
    // It is a new block that the caller releases with CoTaskMemFree.
    LPITEMIDLIST joined = shell.ConcatPidls(nullptr, reinterpret_cast<LPCITEMIDLIST>(one.data()));
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(std::memcmp(joined, one.data(), one.size()), 0);
    ::CoTaskMemFree(joined);
    joined = shell.ConcatPidls(reinterpret_cast<LPCITEMIDLIST>(two.data()), reinterpret_cast<LPCITEMIDLIST>(one.data()));
    ASSERT_NE(joined, nullptr);
    // The joined list keeps one terminator: 20 + 14 + 10 + 2 = 46, not 36 + 12 = 48.
    EXPECT_EQ(shell.GetSize(joined), 46u);
    std::vector<BYTE> expected = ListOf({20, 14, 10});
    EXPECT_EQ(std::memcmp(joined, expected.data(), expected.size()), 0);
    ::CoTaskMemFree(joined);
}

// A host that routes the tree's notifications to it, as its owners do.
class TreeHost : public HostWnd {
public:
    CShellTree tree;
    CString selectedPath;
    int expansions = 0;

    TreeHost()
    {
        // Installed before the tree is created, so that the tree's handlers are in place for
        // whatever it sends from then on.
        answer = [this](NMHDR* h) -> LRESULT {
            LRESULT result = 0;
            switch (h->code) {
            case TVN_ITEMEXPANDINGA:
                ++expansions;
                tree.OnFolderExpanding(h, &result);
                break;
            case TVN_SELCHANGEDA:
                tree.OnFolderSelected(h, &result, selectedPath);
                break;
            case TVN_DELETEITEMA:
                tree.OnDeleteShellItem(h, &result);
                break;
            default:
                break;
            }
            return result;
        };
        EXPECT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES, CRect(0, 0, 400, 380), this, 1));
        tree.EnableImages();
    }
    // Items are deleted while the tree, the host window and the handler still exist, so the delete
    // notifications reach OnDeleteShellItem. After this body the members go first, and the host
    // window is destroyed later by the base class.
    ~TreeHost() override { tree.DeleteAllItems(); }
    std::vector<std::string> Children(HTREEITEM hParent)
    {
        std::vector<std::string> names;
        // Walks the items already inserted and expands nothing, so the result also shows whether a
        // level has been filled yet.
        for (HTREEITEM h = tree.GetChildItem(hParent); h; h = tree.GetNextSiblingItem(h))
            names.push_back(tree.GetItemText(h).GetString());
        return names;
    }
};

// C:\<folder>\alpha\beta and C:\<folder>\gamma.
struct Folders : ::testing::Test {
    std::filesystem::path root;
    void SetUp() override
    {
        // The process id in the name keeps test runs at the same time out of each other's folders.
        root = std::filesystem::path("C:\\") / ("lmshelltree-" + std::to_string(::GetCurrentProcessId()));
        std::filesystem::create_directories(root / "alpha" / "beta");
        std::filesystem::create_directories(root / "gamma");
    }
    void TearDown() override
    {
        std::error_code ec;
        // The error_code overload reports a failed removal without throwing out of TearDown.
        std::filesystem::remove_all(root, ec);
    }
};

TEST_F(Folders, ATreeFromAPathListsItsFoldersAndFillsThemOnce)
{
    TreeHost host;
    host.tree.PopulateTree(root.string().c_str());
    EXPECT_EQ(host.Children(TVI_ROOT), (std::vector<std::string>{"alpha", "gamma"}));
    HTREEITEM hAlpha = host.tree.GetRootItem();
    HTREEITEM hGamma = host.tree.GetNextSiblingItem(hAlpha);
    // The folder passed in is not an item itself; its subfolders are the top level. The child of
    // alpha is present although the test has not expanded alpha.
    EXPECT_EQ(host.Children(hAlpha), (std::vector<std::string>{"beta"}));
    EXPECT_TRUE(host.tree.ItemHasChildren(hAlpha));
    EXPECT_TRUE(host.Children(hGamma).empty());

    // Filling alpha a second time on this expansion would list beta twice.
    host.tree.Expand(hAlpha, TVE_COLLAPSE);
    host.tree.Expand(hAlpha, TVE_EXPAND);
    EXPECT_EQ(host.Children(hAlpha), (std::vector<std::string>{"beta"}));

    host.tree.SelectItem(hGamma);
    CString path;
    ASSERT_TRUE(host.tree.GetSelectedFolderPath(path));
    EXPECT_EQ(std::string(path.GetString()), (root / "gamma").string());
}

TEST_F(Folders, TunnellingWalksDownToASubFolderWhateverItsCase)
{
    TreeHost host;
    host.tree.PopulateTree(CSIDL_DRIVES);
    CString target((root / "alpha" / "beta").string().c_str());
    // The upper-case path must still match folder by folder from the drives down, while the item
    // found keeps its own spelling, "beta". The path read back is compared without regard to case
    // for the same reason.
    target.MakeUpper();
    host.tree.TunnelTree(target);
    HTREEITEM hSelected = host.tree.GetSelectedItem();
    ASSERT_NE(hSelected, nullptr);
    EXPECT_EQ(host.tree.GetItemText(hSelected), "beta");
    CString path;
    ASSERT_TRUE(host.tree.GetSelectedFolderPath(path));
    EXPECT_EQ(path.CompareNoCase((root / "alpha" / "beta").string().c_str()), 0);
    EXPECT_NE(host.tree.GetFullyQualifiedID(hSelected), nullptr);
    EXPECT_NE(host.tree.GetParentShellFolder(hSelected), nullptr);
}

}  // namespace
