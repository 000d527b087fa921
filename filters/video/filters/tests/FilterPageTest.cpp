// The property pages of the codec filters, made as a property frame makes
// them: created by class id, given a site and the filter, activated on a
// parent window, applied.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "FilterTestSupport.h"

namespace {

// A page connected to an object and shown in a window of its own.
class OpenPage {
public:
    // If the page cannot be created, page stays empty and connected keeps E_FAIL, so a test must
    // check connected before using the page. The site is set first, so that the page has somewhere
    // to report to once it has an object. The parent window is created without WS_VISIBLE and is
    // never shown.
    OpenPage(const CLSID& pageId, IUnknown* object) {
        if (FAILED(CoCreateInstance(pageId, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage, page.outVoid())))
            return;
        page->SetPageSite(&site);
        connected = page->SetObjects(1, &object);
        parent = CreateWindowExA(0, "STATIC", "frame", WS_OVERLAPPEDWINDOW, 0, 0, 500, 500, nullptr, nullptr,
                                 nullptr, nullptr);
    }
    // Undoes the constructor in order: the object is let go, then the site, then the parent
    // window. The site has to be withdrawn here because it is a member declared after page and is
    // therefore destroyed before it; the page would otherwise keep a pointer to a dead object.
    ~OpenPage() {
        if (page) {
            Close();
            page->SetPageSite(nullptr);
        }
        if (parent)
            DestroyWindow(parent);
    }
    // Returns the page's dialog, found as the first child of the parent window, or null if
    // activation gives anything but S_OK. It can be called again after Deactivate, and the handle
    // from the earlier call must then be replaced.
    HWND Activate() {
        RECT rc{0, 0, 450, 450};
        if (page->Activate(parent, &rc, TRUE) != S_OK)
            return nullptr;
        return GetWindow(parent, GW_CHILD);
    }
    // Disconnects the page from its object. The flag makes a second call do nothing, so a test may
    // close early and the destructor will not disconnect twice.
    void Close() {
        if (!closed) {
            page->SetObjects(0, nullptr);
            closed = true;
        }
    }
    std::wstring Title() {
        PROPPAGEINFO info{};
        if (page->GetPageInfo(&info) != S_OK)
            return L"";
        // Copied first, because the page allocates the string for the caller and it is freed on
        // the next line.
        std::wstring title = info.pszTitle;
        CoTaskMemFree(info.pszTitle);
        return title;
    }

    Ref<IPropertyPage> page;
    PageSite site;
    HRESULT connected = E_FAIL;
    HWND parent = nullptr;
    bool closed = false;
};

std::string Text(HWND dialog, int id) {
    char text[64] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// The trackbars of the Properties page in creation order: level,
// brightness, contrast, saturation.
std::vector<HWND> Trackbars(HWND dialog) {
    // Each search resumes behind the bar found last. The first starts with null, meaning the first
    // child, and the null returned at the end stops the loop.
    std::vector<HWND> bars;
    for (HWND bar = nullptr; (bar = FindWindowExA(dialog, bar, TRACKBAR_CLASSA, nullptr));)
        bars.push_back(bar);
    return bars;
}

// Imitates a user moving a trackbar. TBM_SETPOS only moves the thumb and does not notify the
// parent, so the WM_HSCROLL that would follow is sent by hand, with the notification code in the
// low word.
void Scroll(HWND dialog, HWND bar, int position, WPARAM notification) {
    SendMessageA(bar, TBM_SETPOS, TRUE, position);
    SendMessageA(dialog, WM_HSCROLL, notification, reinterpret_cast<LPARAM>(bar));
}

// The pages own windows and get their messages on this thread, so the tests run in a
// single-threaded apartment, unlike the tests that use the filter interfaces alone.
class FilterPageTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))); }
    void TearDown() override { CoUninitialize(); }
};

// Sets known values on the filter, opens the page that the filter itself names, edits the controls
// and reads the result back through the filter's own interface. Several edits are out of range on
// purpose, to show what Apply does with them.
TEST_F(FilterPageTest, CompressionControlPageShowsAndAppliesTheSettingsWithinItsLimits) {
    for (const CLSID* clsid : {&CLSID_XkCompressorFilter, &CLSID_YqjCompressorFilter}) {
        Ref<IBaseFilter> filter;
        ASSERT_EQ(CreateFilter(*clsid, filter.out()), S_OK);
        Ref<ICompressorSettings> settings;
        ASSERT_EQ(filter->QueryInterface(IID_ICompressorSettings, settings.outVoid()), S_OK);
        // Gives the page a fixed start, since a new compressor takes its values from win.ini,
        // where another test may have left its own.
        ASSERT_EQ(settings->SetSettings(450, 250, 5000, 16, 16, 5.0f, 25.0f, 1, 21, 7, 1), S_OK);
        Ref<ISpecifyPropertyPages> specify;
        ASSERT_EQ(filter->QueryInterface(IID_ISpecifyPropertyPages, specify.outVoid()), S_OK);
        CAUUID pages{};
        ASSERT_EQ(specify->GetPages(&pages), S_OK);
        ASSERT_EQ(pages.cElems, 1u);
        // Copied out before the array is freed; GetPages allocates it for the caller.
        const CLSID pageId = pages.pElems[0];
        CoTaskMemFree(pages.pElems);
        EXPECT_TRUE(IsEqualCLSID(pageId, clsid == &CLSID_XkCompressorFilter ? CLSID_XkCompressionControlPage
                                                                            : CLSID_YqjCompressionControlPage));

        OpenPage p(pageId, filter.get());
        ASSERT_EQ(p.connected, S_OK);
        EXPECT_EQ(p.Title(), L"Compressor");
        HWND dialog = p.Activate();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(Text(dialog, 1014), "5000");
        EXPECT_EQ(Text(dialog, 1029), "5.000000");
        EXPECT_EQ(Text(dialog, 1017), "Large");
        EXPECT_EQ(IsDlgButtonChecked(dialog, 1018), BST_CHECKED);
        // Filling the controls during activation also causes change notifications, and these must
        // not mark the page as changed.
        EXPECT_EQ(p.page->IsPageDirty(), S_FALSE);

        // The edits are in the same order as the first eight checks after Apply. For example, 150
        // in control 1022 comes back as a sad of 100, and 10 in control 1020 as a diffSize of 50.
        const struct {
            int id;
            const char* text;
        } edits[] = {{1014, "6000"}, {1022, "150"}, {1023, "30000"}, {1025, "20"},
                     {1030, "9"},    {1012, "9000"}, {1020, "10"},   {1029, "4.5"}};
        for (const auto& e : edits)
            SetDlgItemTextA(dialog, e.id, e.text);
        CheckDlgButton(dialog, 1018, BST_UNCHECKED);
        // Setting the text from code notifies the dialog just as typing does, so the page is dirty
        // and has told its site, without anything having reached the filter through Apply yet.
        EXPECT_EQ(p.page->IsPageDirty(), S_OK);
        EXPECT_EQ(p.site.lastStatus, static_cast<DWORD>(PROPPAGESTATUS_DIRTY));
        ASSERT_EQ(p.page->Apply(), S_OK);

        CompressorValues v;
        ASSERT_EQ(ReadSettings(settings.get(), v), S_OK);
        EXPECT_EQ(v.channel, 6000);
        EXPECT_EQ(v.sad, 100);
        EXPECT_EQ(v.fluctuation, 20000);
        EXPECT_EQ(v.vector, 16);  // 20 is out of range: kept
        // The limit follows the frame rate typed in the same round: 4.5 gives 4, while the earlier
        // rate of 5 would have allowed 5.
        EXPECT_EQ(v.kps, 4);      // at most the whole frames per second
        EXPECT_EQ(v.keySize, 6000);
        EXPECT_EQ(v.diffSize, 50);
        EXPECT_EQ(v.frameRate, 4.5f);
        EXPECT_EQ(v.block, 16);
        EXPECT_EQ(v.rateControl, 0);
        char text[32] = "";
        // The corrected 100 is stored, not the 150 that was typed.
        GetProfileStringA("RORovadado", "SAD", "", text, sizeof text);
        EXPECT_STREQ(text, "100");
        EXPECT_EQ(p.page->Deactivate(), S_OK);
    }
}

// Moving a bar changes the filter at once. The level is only provisional, though, and goes back
// when the page is closed without Apply, while brightness stays. The first block closes without
// Apply, the second applies.
TEST_F(FilterPageTest, DecoderPropertiesPageSetsPictureValuesAndRestoresTheLevelWithoutApply) {
    for (const CLSID* clsid : {&CLSID_XkDecoderFilter, &CLSID_YqjDecoderFilter}) {
        Ref<IBaseFilter> filter;
        ASSERT_EQ(CreateFilter(*clsid, filter.out()), S_OK);
        Ref<IDecoderPicture> picture;
        ASSERT_EQ(filter->QueryInterface(IID_IDecoderPicture, picture.outVoid()), S_OK);
        Ref<ISpecifyPropertyPages> specify;
        ASSERT_EQ(filter->QueryInterface(IID_ISpecifyPropertyPages, specify.outVoid()), S_OK);
        CAUUID pages{};
        ASSERT_EQ(specify->GetPages(&pages), S_OK);
        ASSERT_EQ(pages.cElems, 2u);
        EXPECT_TRUE(IsEqualCLSID(pages.pElems[0], CLSID_DecoderPropertiesPage));
        EXPECT_TRUE(IsEqualCLSID(pages.pElems[1], CLSID_DecoderHelpPage));
        CoTaskMemFree(pages.pElems);

        int level = -1, brightness = -1;
        {
            // The block ends the page's life, and with it the connection to the filter, before the
            // values are read again below.
            OpenPage p(CLSID_DecoderPropertiesPage, filter.get());
            ASSERT_EQ(p.connected, S_OK);
            EXPECT_EQ(p.Title(), L"Postprocessing Settings");
            HWND dialog = p.Activate();
            ASSERT_NE(dialog, nullptr);
            std::vector<HWND> bars = Trackbars(dialog);
            ASSERT_EQ(bars.size(), 4u);
            EXPECT_EQ(Text(dialog, 1025), "50");
            Scroll(dialog, bars[0], 4, TB_ENDTRACK);
            Scroll(dialog, bars[1], 20, TB_ENDTRACK);
            Scroll(dialog, bars[2], -50, MAKEWPARAM(TB_THUMBTRACK, 7));  // tracking: ignored
            EXPECT_EQ(p.page->IsPageDirty(), S_OK);
            picture->GetPostProcessingLevel(&level);
            picture->GetBrightness(&brightness);
            // The level is ten times the bar position, so position 4 gives 40. It is already in
            // the filter although Apply has not been called.
            EXPECT_EQ(level, 40);
            EXPECT_EQ(brightness, 20);
            EXPECT_EQ(Text(dialog, 1025), "58");
            int contrast = -1;
            picture->GetContrast(&contrast);
            // The bar itself stands at -50, but the tracking notification did not pass that on.
            EXPECT_EQ(contrast, 0);
            ASSERT_EQ(p.page->Deactivate(), S_OK);
            // Shown again, the page shows the level set.
            dialog = p.Activate();
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(SendMessageA(Trackbars(dialog)[0], TBM_GETPOS, 0, 0), 4);
            ASSERT_EQ(p.page->Deactivate(), S_OK);
        }
        // Read only after the block, because closing the page is what puts the level back to 0.
        // Deactivate alone did not, as the second activation showed.
        picture->GetPostProcessingLevel(&level);
        picture->GetBrightness(&brightness);
        EXPECT_EQ(level, 0);
        EXPECT_EQ(brightness, 20);

        {
            OpenPage p(CLSID_DecoderPropertiesPage, filter.get());
            HWND dialog = p.Activate();
            ASSERT_NE(dialog, nullptr);
            // TB_PAGEDOWN takes effect just as TB_ENDTRACK does; position 3 becomes level 30, and
            // after Apply it survives the closing of the page.
            Scroll(dialog, Trackbars(dialog)[0], 3, TB_PAGEDOWN);
            ASSERT_EQ(p.page->Apply(), S_OK);
            ASSERT_EQ(p.page->Deactivate(), S_OK);
        }
        picture->GetPostProcessingLevel(&level);
        EXPECT_EQ(level, 30);
    }
}

TEST_F(FilterPageTest, DecoderQualityPageShowsTheAspectRatioDisabled) {
    Ref<IBaseFilter> filter;
    ASSERT_EQ(CreateFilter(CLSID_XkDecoderFilter, filter.out()), S_OK);
    Ref<IDecoderPicture> picture;
    ASSERT_EQ(filter->QueryInterface(IID_IDecoderPicture, picture.outVoid()), S_OK);
    picture->SetAspectRatio(16, 9);
    OpenPage p(CLSID_DecoderQualityPage, filter.get());
    ASSERT_EQ(p.connected, S_OK);
    EXPECT_EQ(p.Title(), L"Quality Settings");
    HWND dialog = p.Activate();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 1035), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 1038), BST_UNCHECKED);
    for (int id : {1040, 1034, 1035, 1038})
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, id))) << id;
    // Sent straight to the dialog, since a disabled button would not produce a click. The handler
    // still acts on it: the ratio was set to 16:9 above and reads 4:3 afterwards.
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(1034, BN_CLICKED), 0);
    int x = 0, y = 0;
    picture->GetAspectRatio(&x, &y);
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, 3);
    ASSERT_EQ(p.page->Deactivate(), S_OK);

    // The pages need the decoder's picture interface.
    Ref<IBaseFilter> compressor;
    ASSERT_EQ(CreateFilter(CLSID_XkCompressorFilter, compressor.out()), S_OK);
    Ref<IPropertyPage> help;
    ASSERT_EQ(CoCreateInstance(CLSID_DecoderHelpPage, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage,
                               help.outVoid()),
              S_OK);
    // SetObjects takes an array of IUnknown pointers, so the single object needs a variable whose
    // address can be passed.
    IUnknown* object = compressor.get();
    EXPECT_EQ(help->SetObjects(1, &object), E_NOINTERFACE);
}

}  // namespace
