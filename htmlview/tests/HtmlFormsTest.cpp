// Form fields of the view's document, over the fake HTML document.
#include "HtmlViewTestSupport.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace fakes;

// The view over a document whose elements come in this order: a failing
// item, the inputs "user" and an unnamed one, the select "country" with
// three options, the select "only", the text area "notes" and an element
// of another kind named "user".
class HtmlFormsTest : public HtmlViewTest {
protected:
    // The tests address elements by their position in the list below: "user" is 1, "country" 3,
    // "only" 4 and "notes" 5.
    void SetUp() override {
        HtmlViewTest::SetUp();
        ASSERT_TRUE(CreateView());
        Element failing;
        failing.name = L"user";
        // It carries the same name as the real input behind it, so a lookup that gave up at the
        // first failing item would miss "user".
        failing.failing = true;
        Element user;
        user.name = L"user";
        user.value = L"a";
        Element unnamed;
        // The name comes back as a null string, which is a different case from an empty text.
        unnamed.nullName = true;
        unnamed.value = L"anonymous";
        Element country;
        country.kind = Element::Select;
        country.name = L"country";
        country.options = {L"Chile", L"Peru", L"Togo"};
        Element only;
        only.kind = Element::Select;
        only.name = L"only";
        Element notes;
        notes.kind = Element::TextArea;
        notes.name = L"notes";
        Element other;
        other.kind = Element::Other;
        other.name = L"user";
        dom.elements = {failing, user, unnamed, country, only, notes, other};
        // The document works on dom itself, so a test can change dom later and see what the view
        // did to it. The fixture holds one reference.
        browser.document = CreateDocument(&dom);
    }
    // The document goes before the base class tears the view down. The null check is for the test
    // that has already released it.
    void TearDown() override {
        if (browser.document)
            static_cast<IDispatch*>(browser.document)->Release();
        browser.document = nullptr;
        HtmlViewTest::TearDown();
    }

    // The position in the document of an element the view returned.
    int PositionOf(IDispatch* pElement) {
        // Takes over the caller's reference and releases it. -1 means that the view returned
        // nothing, -2 an element whose name matches no entry.
        if (!pElement)
            return -1;
        BSTR name = nullptr;
        IHTMLInputElement* pInput = nullptr;
        IHTMLSelectElement* pSelect = nullptr;
        IHTMLTextAreaElement* pTextArea = nullptr;
        // The interface an element answers to tells its kind. Each successful query adds a
        // reference, released as soon as the name is read.
        if (SUCCEEDED(pElement->QueryInterface(IID_IHTMLInputElement, reinterpret_cast<void**>(&pInput)))) {
            pInput->get_name(&name);
            pInput->Release();
        } else if (SUCCEEDED(pElement->QueryInterface(IID_IHTMLSelectElement, reinterpret_cast<void**>(&pSelect)))) {
            pSelect->get_name(&name);
            pSelect->Release();
        } else if (SUCCEEDED(
                       pElement->QueryInterface(IID_IHTMLTextAreaElement, reinterpret_cast<void**>(&pTextArea)))) {
            pTextArea->get_name(&name);
            pTextArea->Release();
        }
        pElement->Release();
        // A null name becomes empty and so finds the unnamed input at 2. SysFreeString accepts
        // null.
        const std::wstring found = name ? name : L"";
        SysFreeString(name);
        for (size_t i = 0; i < dom.elements.size(); ++i) {
            // Position 0 and the last element also carry the name "user"; without these two
            // conditions the search would stop at 0.
            if (!dom.elements[i].failing && dom.elements[i].name == found && dom.elements[i].kind != Element::Other)
                return static_cast<int>(i);
        }
        return -2;
    }

    DomState dom;
};

// Names are compared with regard to case, and an element counts only if it has the kind asked for:
// "only" exists, but not as an input.
TEST_F(HtmlFormsTest, ElementsByNameAndKind) {
    struct LookupCase {
        IDispatch* (CHtmlViewEx::*get)(LPCTSTR);
        const char* name;
        int position;  // -1: none
    };
    const LookupCase cases[] = {
        {&CHtmlViewEx::GetInputElementByName, "user", 1},  // after the failing item
        {&CHtmlViewEx::GetInputElementByName, "USER", -1},
        {&CHtmlViewEx::GetInputElementByName, "only", -1},  // only a select carries it
        {&CHtmlViewEx::GetInputElementByName, "", 2},      // a null name counts as empty
        {&CHtmlViewEx::GetSelectElementByName, "only", 4},
        {&CHtmlViewEx::GetSelectElementByName, "user", -1},
        {&CHtmlViewEx::GetTextAreaElementByName, "notes", 5},
        {&CHtmlViewEx::GetTextAreaElementByName, "country", -1},
    };
    for (const LookupCase& c : cases)
        EXPECT_EQ(PositionOf((view->*c.get)(c.name)), c.position) << c.name;
}

TEST_F(HtmlFormsTest, InputValuesAreReadAndWritten) {
    EXPECT_EQ(view->GetInputTextValue("user"), "a");
    // The byte E9 must become U+00E9 and come back as the same byte, which needs an ANSI code page
    // that maps it so, such as 1252.
    EXPECT_TRUE(view->SetInputTextValue("user", "Jo\xe9"));
    EXPECT_EQ(dom.elements[1].value, L"Jo\u00e9");
    EXPECT_EQ(view->GetInputTextValue("user"), "Jo\xe9");
    EXPECT_FALSE(view->SetInputTextValue("nobody", "x"));
    // A missing field reads as an empty text; only the setter's result tells it from an empty one.
    EXPECT_EQ(view->GetInputTextValue("nobody"), "");
}

TEST_F(HtmlFormsTest, OptionsAreRemovedAndAdded) {
    EXPECT_TRUE(view->RemoveAllOptionElements("country"));
    EXPECT_TRUE(dom.elements[3].options.empty());
    // The first option is removed three times, because the others move up after each removal.
    // Counting 0, 1, 2 would leave "Peru" behind.
    EXPECT_EQ(dom.removedIndices, (std::vector<long>{0, 0, 0}));
    EXPECT_FALSE(view->RemoveAllOptionElements("nobody"));

    // The fourth argument arrives as selected and the fifth as default selected, the reverse of
    // the order in which the factory's values are checked below.
    EXPECT_TRUE(view->AddOptionElement("country", "Norway", "NO", TRUE, FALSE, 0));
    EXPECT_TRUE(view->AddOptionElement("country", "Chad", "TD", FALSE, TRUE, 0));
    ASSERT_EQ(dom.created.size(), 2u);
    const OptionCall& first = dom.created[0];
    EXPECT_EQ(first.textType, VT_BSTR);
    EXPECT_EQ(first.text, L"Norway");
    EXPECT_EQ(first.valueType, VT_BSTR);
    EXPECT_EQ(first.value, L"NO");
    // Both flags travel as 16-bit integers with 1 for true, not as VARIANT_BOOL with -1.
    EXPECT_EQ(first.defaultSelectedType, VT_I2);
    EXPECT_EQ(first.defaultSelected, 0);
    EXPECT_EQ(first.selectedType, VT_I2);
    EXPECT_EQ(first.selected, 1);
    EXPECT_EQ(dom.created[1].defaultSelected, 1);
    EXPECT_EQ(dom.created[1].selected, 0);
    // Both go in before index 0, so the later "Chad" ends up ahead of "Norway".
    EXPECT_EQ(dom.addedBefore, (std::vector<long>{0, 0}));
    EXPECT_EQ(dom.elements[3].options, (std::vector<std::wstring>{L"Chad", L"Norway"}));

    // No select, no window or no factory: nothing is added.
    EXPECT_FALSE(view->AddOptionElement("nobody", "x", "x", FALSE, FALSE, 0));
    // The factory is switched off first and the window after it, so each call meets a different
    // missing link.
    dom.hasFactory = false;
    EXPECT_FALSE(view->AddOptionElement("country", "x", "x", FALSE, FALSE, 0));
    dom.hasWindow = false;
    EXPECT_FALSE(view->AddOptionElement("country", "x", "x", FALSE, FALSE, 0));
    // Still the two from above: none of the three failed calls created an option.
    EXPECT_EQ(dom.created.size(), 2u);
}

TEST_F(HtmlFormsTest, WithoutDocumentNothingIsFound) {
    // Release and null belong together here; TearDown would release the document a second time if
    // the pointer stayed.
    static_cast<IDispatch*>(browser.document)->Release();
    browser.document = nullptr;
    EXPECT_EQ(view->GetHtmlDocument(), nullptr);
    EXPECT_EQ(view->GetInputElementByName("user"), nullptr);
    EXPECT_EQ(view->GetSelectElementByName("country"), nullptr);
    EXPECT_EQ(view->GetTextAreaElementByName("notes"), nullptr);
    // Reads, writes and option changes fail quietly without a document: FALSE or an empty text, no
    // exception.
    EXPECT_FALSE(view->SetInputTextValue("user", "b"));
    EXPECT_EQ(view->GetInputTextValue("user"), "");
    EXPECT_FALSE(view->RemoveAllOptionElements("country"));
    EXPECT_FALSE(view->AddOptionElement("country", "x", "x", FALSE, FALSE, 0));
}

TEST_F(HtmlFormsTest, UnsupportedFieldOperationsReturnFalse) {
    // The names and options passed here exist in the document, so FALSE does not come from a
    // failed lookup.
    const std::function<BOOL()> stubs[] = {
        [&] { return view->SetCheck("user"); },
        [&] { return view->ClearCheck("user"); },
        [&] { return view->ClearSelection("country"); },
        [&] { return view->SetRadioSelected("user", 0); },
        [&] { return view->SetRadioDisabled("user", 0); },
        [&] { return view->SetOptionSelected("country", "Peru"); },
        [&] { return view->SetButtonAction("user", "submit"); },
    };
    for (const auto& stub : stubs)
        EXPECT_FALSE(stub());
    // Besides returning FALSE, the calls must leave the input's value and the three options alone.
    EXPECT_EQ(dom.elements[1].value, L"a");
    EXPECT_EQ(dom.elements[3].options.size(), 3u);
}

TEST_F(HtmlFormsTest, PostDataFieldsThroughTheView) {
    // "%4F" is the letter O and "+" a blank. The second line has a field whose name merely begins
    // with "user", and the third passes null, which counts as no data.
    EXPECT_EQ(CHtmlViewEx::GetValueFromPostData("name=J%4Fe+Smith&age=30", "name"), "JOe Smith");
    EXPECT_EQ(CHtmlViewEx::GetValueFromPostData("username=a&user=b", "user"), "b");
    EXPECT_EQ(CHtmlViewEx::GetValueFromPostData(nullptr, "user"), "");
}

}  // namespace
