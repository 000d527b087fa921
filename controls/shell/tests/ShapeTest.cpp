// The library's shape: it joins the resource chain, its bitmaps and strings
// are found through it; the look object and the drawing helpers.
#include <lmshell/LmShell.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

// This looks the library up without loading it, so it is null unless the library is already in the
// process.
HMODULE LmShellModule() { return ::GetModuleHandleA("LmShell.dll"); }

TEST(Shape, TheLibraryJoinsTheResourceChain) {
    ASSERT_NE(LmShellModule(), nullptr);
    bool found = false;
    // MFC keeps the extension libraries in a linked list, and resource searches walk it. Being in
    // the list is what lets the lookups below end in this library.
    for (CDynLinkLibrary* lib = AfxGetModuleState()->m_pFirstLibrary; lib; lib = lib->m_pNextDLL)
        found = found || lib->m_hResource == LmShellModule();
    EXPECT_TRUE(found);
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCEA(1001), RT_BITMAP), LmShellModule());
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCEA(1002), RT_BITMAP), LmShellModule());
}

TEST(Shape, MessageBoxCaptionsComeThroughTheChain) {
    const char* expected[] = {"OK", "Cancel", "&Ignore", "&Retry", "&Abort", "&Help", "&Yes", "&No", "&Continue",
                              "Don't ask me this question again", "Don't show me this message again",
                              "Yes to &All", "No to A&ll"};
    // The thirteen captions have consecutive ids, 9001 to 9013, in the order of the table. The id
    // is added to each failure message.
    for (UINT i = 0; i < 13; ++i) {
        char text[64] = "";
        EXPECT_GT(AfxLoadString(9001 + i, text, sizeof text), 0) << 9001 + i;
        EXPECT_STREQ(text, expected[i]) << 9001 + i;
    }
}

// Owns the bitmap and deletes it at the end of the test. It is handed on by reference, since a
// copy would delete the same handle a second time.
struct Dib {
    BITMAP bm = {};
    HBITMAP handle = nullptr;
    ~Dib() {
        if (handle)
            ::DeleteObject(handle);
    }
    // Selects the bitmap into a DC of its own for each read and takes it out again, so it must not
    // be selected elsewhere meanwhile.
    COLORREF Pixel(int x, int y) const {
        HDC dc = ::CreateCompatibleDC(nullptr);
        HGDIOBJ old = ::SelectObject(dc, handle);
        const COLORREF c = ::GetPixel(dc, x, y);
        ::SelectObject(dc, old);
        ::DeleteDC(dc);
        return c;
    }
};

// Returns nothing because ASSERT_NE needs a void function; a failure leaves this function but not
// the calling test. LR_CREATEDIBSECTION keeps the bitmap's stored colour depth, which the tests
// check, where a plain load would convert it to the screen's.
void LoadDib(UINT id, Dib& dib) {
    dib.handle = static_cast<HBITMAP>(
        ::LoadImageA(LmShellModule(), MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    ASSERT_NE(dib.handle, nullptr);
    ::GetObjectA(dib.handle, sizeof dib.bm, &dib.bm);
}

TEST(Shape, TheSmileyStripHoldsThirtyDistinctFacesOnGrey) {
    Dib strip;
    LoadDib(1001, strip);
    // Thirty faces of 18 pixels each.
    EXPECT_EQ(strip.bm.bmWidth, 540);
    EXPECT_EQ(strip.bm.bmHeight, 18);
    EXPECT_EQ(strip.bm.bmBitsPixel, 8);
    std::set<std::string> faces;
    for (int n = 0; n < 30; ++n) {
        EXPECT_EQ(strip.Pixel(n * 18, 17), RGB(204, 204, 204)) << n;  // a corner of the field
        std::string face;
        for (int y = 0; y < 18; ++y) {
            for (int x = 0; x < 18; ++x) {
                const COLORREF c = strip.Pixel(n * 18 + x, y);
                EXPECT_NE(c, RGB(0, 0, 0)) << "black is the transparent colour";
                // All 324 colours of a face go into one string. The set drops duplicates, so
                // thirty entries at the end mean that no two faces are alike.
                face += std::to_string(c) + ",";
            }
        }
        faces.insert(face);
    }
    EXPECT_EQ(faces.size(), 30u);
}

TEST(Shape, TheMenuGlyphIsARightPointingTriangle) {
    Dib glyph;
    LoadDib(1002, glyph);
    EXPECT_EQ(glyph.bm.bmWidth, 15);
    EXPECT_EQ(glyph.bm.bmHeight, 17);
    EXPECT_EQ(glyph.bm.bmBitsPixel, 4);
    for (int y = 0; y < 17; ++y) {
        for (int x = 0; x < 15; ++x) {
            // Row 8 is the widest with 4 black pixels, x 6 to 9. Each row away from it loses one:
            // rows 5 and 11 have 4 - 3 = 1, at x 6 alone. The rest is magenta.
            const int width = (y >= 5 && y <= 11) ? 4 - std::abs(y - 8) : 0;
            const bool black = x >= 6 && x < 6 + width;
            EXPECT_EQ(glyph.Pixel(x, y), black ? RGB(0, 0, 0) : RGB(255, 0, 255)) << x << "," << y;
        }
    }
}

void ExpectFont(HFONT font, LONG weight, BYTE underline) {
    ASSERT_NE(font, nullptr);
    LOGFONTA lf = {};
    ASSERT_EQ(::GetObjectA(font, sizeof lf, &lf), static_cast<int>(sizeof lf));
    EXPECT_EQ(lf.lfWeight, weight);
    EXPECT_EQ(lf.lfUnderline, underline);
    EXPECT_FALSE(lf.lfItalic);
    EXPECT_STREQ(lf.lfFaceName, "Tahoma");
    LOGFONTA gui = {};
    ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof gui, &gui);
    // The face is fixed, but the height follows the system's GUI font.
    EXPECT_EQ(lf.lfHeight, gui.lfHeight);
}

TEST(LookObject, FourFontsTheirMetricsAndTheColours) {
    mfc::CUSTOM_UI_DATA look(141);
    ExpectFont(look.hFont, FW_NORMAL, FALSE);
    ExpectFont(look.hFontBold, FW_BOLD, FALSE);
    ExpectFont(look.hFontUnderline, FW_NORMAL, TRUE);
    ExpectFont(look.hFontBoldUnderline, FW_BOLD, TRUE);
    EXPECT_GT(look.nFontHeight, 0);
    EXPECT_EQ(look.crBtnFace, ::GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(look.crHighlightText, ::GetSysColor(COLOR_HIGHLIGHTTEXT));
    EXPECT_EQ(look.hCursor, nullptr);  // the test program has no cursor 141

    // UpdateFonts replaces the fonts and deletes the old ones. Whoever keeps a handle, as a window
    // does after WM_SETFONT, has to take the new one afterwards.
    const HFONT before = look.hFont;
    const HFONT beforeBold = look.hFontBold;
    look.UpdateFonts();
    EXPECT_EQ(::GetObjectType(before), 0u);  // deleted
    EXPECT_EQ(::GetObjectType(beforeBold), 0u);
    EXPECT_EQ(::GetObjectType(look.hFont), static_cast<DWORD>(OBJ_FONT));
}

TEST(DialogUnits, RoundTrip) {
    mfc::CUSTOM_UI_DATA look(141);
    for (int v : {0, 1, 7, 50, 123, 400}) {
        SIZE pixels = {};
        SIZE back = {};
        mfc::ConvertDialogUnitsToPixels(look.hFont, v, v, &pixels);
        mfc::ConvertPixelsToDialogUnits(look.hFont, pixels.cx, pixels.cy, &back);
        // Both directions work in whole numbers, so rounding may shift the result by one unit.
        EXPECT_NEAR(back.cx, v, 1) << v;
        EXPECT_NEAR(back.cy, v, 1) << v;
    }
    SIZE pixels = {};
    // By definition 4 horizontal units are an average character's width and 8 vertical units its
    // height. Eight units down must therefore be one full line, counted here with the external
    // leading.
    mfc::ConvertDialogUnitsToPixels(look.hFont, 4, 8, &pixels);
    TEXTMETRICA tm = {};
    HDC screen = ::GetDC(nullptr);
    HGDIOBJ old = ::SelectObject(screen, look.hFont);
    ::GetTextMetricsA(screen, &tm);
    ::SelectObject(screen, old);
    ::ReleaseDC(nullptr, screen);
    EXPECT_EQ(pixels.cy, tm.tmHeight + tm.tmExternalLeading);
}

TEST(Icons, AMissingIconIsNull) {
    EXPECT_EQ(mfc::LoadIcon16x16(4711, TRUE), nullptr);
    EXPECT_EQ(mfc::LoadIconA(4711, TRUE, 16, 16, AfxGetInstanceHandle()), nullptr);
}

// A bitmap-backed target for drawing.
struct Canvas {
    Canvas() {
        dc.CreateCompatibleDC(nullptr);
        HDC screen = ::GetDC(nullptr);
        bitmap.Attach(::CreateCompatibleBitmap(screen, 60, 60));
        ::ReleaseDC(nullptr, screen);
        old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, 60, 60, RGB(255, 255, 255));
    }
    // This runs before the members are destroyed, so the bitmap is out of the DC when it is
    // deleted.
    ~Canvas() { dc.SelectObject(old); }
    CDC dc;
    CBitmap bitmap;
    CBitmap* old;
};

// Enumeration callback: every copy of pixels a metafile records, the plain
// copies with their destination (the others as empty records).
int CALLBACK CollectCopies(HDC, HANDLETABLE*, const ENHMETARECORD* record, int, LPARAM copiesParam) {
    // The other ways to copy pixels are counted too, as empty records, so a second copy is noticed
    // whichever call makes it.
    if (record->iType == EMR_BITBLT || record->iType == EMR_STRETCHBLT || record->iType == EMR_STRETCHDIBITS ||
        record->iType == EMR_SETDIBITSTODEVICE)
        reinterpret_cast<std::vector<EMRBITBLT>*>(copiesParam)
            ->push_back(record->iType == EMR_BITBLT ? *reinterpret_cast<const EMRBITBLT*>(record) : EMRBITBLT{});
    // Any value but 0 continues the enumeration.
    return 1;
}

TEST(MemDC, DrawsOffScreenAndCopiesOnce) {
    Canvas target;
    {
        // The copy to the target happens when the memory DC is destroyed, so the inner block
        // decides when the pixels appear.
        CRect rect(10, 10, 30, 30);
        mfc::CMemDC mem(&target.dc, &rect);
        mem.FillSolidRect(10, 10, 20, 20, RGB(255, 0, 0));
        EXPECT_EQ(target.dc.GetPixel(15, 15), RGB(255, 255, 255));  // not yet on the target
        EXPECT_EQ(mem.GetPixel(15, 15), RGB(255, 0, 0));           // target coordinates
    }
    EXPECT_EQ(target.dc.GetPixel(15, 15), RGB(255, 0, 0));
    // Right and bottom are exclusive: 29 is the last pixel copied and 30 is untouched.
    EXPECT_EQ(target.dc.GetPixel(29, 29), RGB(255, 0, 0));
    EXPECT_EQ(target.dc.GetPixel(5, 5), RGB(255, 255, 255));
    EXPECT_EQ(target.dc.GetPixel(30, 30), RGB(255, 255, 255));

    // A metafile as the target records every copy: one, at the rectangle.
    HDC screen = ::GetDC(nullptr);
    HDC meta = ::CreateEnhMetaFileA(screen, nullptr, nullptr, nullptr);
    ::ReleaseDC(nullptr, screen);
    ASSERT_NE(meta, nullptr);
    {
        CDC recorder;
        recorder.Attach(meta);
        CRect rect(10, 10, 30, 30);
        {
            // The memory DC must end inside this block, while the recorder still holds the
            // metafile DC, or its copy would not be recorded.
            mfc::CMemDC mem(&recorder, &rect);
            mem.FillSolidRect(10, 10, 20, 20, RGB(255, 0, 0));
            mem.FillSolidRect(12, 12, 4, 4, RGB(0, 0, 255));
        }
        // CloseEnhMetaFile needs the DC, so it is taken from the recorder before that object's
        // destructor can delete it.
        recorder.Detach();
    }
    HENHMETAFILE recorded = ::CloseEnhMetaFile(meta);
    ASSERT_NE(recorded, nullptr);
    std::vector<EMRBITBLT> copies;
    ::EnumEnhMetaFile(nullptr, recorded, CollectCopies, &copies, nullptr);
    ::DeleteEnhMetaFile(recorded);
    // Two fills went into the memory DC, yet a single copy of the 20 by 20 area reaches the
    // target.
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].xDest, 10);
    EXPECT_EQ(copies[0].yDest, 10);
    EXPECT_EQ(copies[0].cxDest, 20);
    EXPECT_EQ(copies[0].cyDest, 20);
}

TEST(WideText, MeasuresAndDrawsWithTheSelectedFont) {
    Canvas target;
    mfc::CUSTOM_UI_DATA look(141);
    target.dc.SelectObject(CFont::FromHandle(look.hFont));
    SIZE extent = {};
    ::GetTextExtentPointW(target.dc, L"Hello world", 11, &extent);
    mfc::CDrawText text;
    RECT rect = {0, 0, 1000, 1000};
    // With DT_CALCRECT the call measures: it returns the height, shrinks the rectangle to the text
    // and draws nothing, which the white pixel below confirms. The length -1 means the text ends
    // at its zero.
    EXPECT_EQ(text.wcDrawText(target.dc, L"Hello world", -1, &rect, DT_SINGLELINE | DT_CALCRECT), extent.cy);
    EXPECT_EQ(rect.right, extent.cx);
    EXPECT_EQ(rect.bottom, extent.cy);
    EXPECT_EQ(target.dc.GetPixel(0, 0), RGB(255, 255, 255));

    RECT box = {0, 0, 60, 60};
    target.dc.SetTextColor(RGB(0, 0, 0));
    target.dc.SetBkMode(TRANSPARENT);
    // Full blocks leave solid areas in the 60-pixel box, and the space gives DT_WORDBREAK a place
    // to wrap.
    EXPECT_GT(text.wcDrawText(target.dc, L"\x2588\x2588\x2588 \x2588\x2588\x2588", -1, &box, DT_WORDBREAK), 0);
    // Every pixel that is not white counts, so smoothed edges in other shades do no harm.
    int dark = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            dark += target.dc.GetPixel(x, y) != RGB(255, 255, 255);
    EXPECT_GT(dark, 0);
}

}  // namespace
