// The attribute tables and the element registry: which set takes a name, values read back through the getters,
// the inspect dump's extra fields, and every element of the vocabulary made by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "skin/controls/combo.h"
#include "skin/controls/label.h"
#include "skin/controls/list_box.h"
#include "skin/controls/rich_edit.h"
#include "skin/controls/slider.h"
#include "skin/core/element_registry.h"
#include "skin/core/tree_dump.h"

namespace ui {
namespace {

std::unique_ptr<Control> Make(const std::string& element) {
  auto c = ElementRegistry::Create(element);
  EXPECT_NE(c, nullptr) << element;
  return c;
}

TEST(ElementRegistry, MakesEveryElementOfTheVocabularyByName) {
  const char* kElements[] = {"Control", "Label", "Button", "CheckBox", "Option", "Progress", "Slider",
                             "CircleProgress", "ScrollBar", "Box", "HBox", "VBox", "TileBox", "TabBox", "ChildBox",
                             "Combo", "ListBox", "HListBox", "VListBox", "TileListBox", "VirtualListBox",
                             "TreeView", "RichEdit", "LabelBox", "ButtonBox", "CheckBoxBox", "OptionBox",
                             "ListContainerElement", "TreeNode"};
  for (const char* element : kElements) {
    auto c = Make(element);
    if (c) {
      EXPECT_EQ(c->GetType(), element);
    }
  }
  // Names are exact; unknown names make nothing.
  EXPECT_EQ(ElementRegistry::Create("label"), nullptr);
  EXPECT_EQ(ElementRegistry::Create("CefControl"), nullptr);

  // A later registration replaces the earlier one, and an element can be taken out again.
  RegisterElement<Label>("Extra");
  EXPECT_EQ(ElementRegistry::Create("Extra")->GetType(), "Label");
  RegisterElement<Slider>("Extra");
  EXPECT_EQ(ElementRegistry::Create("Extra")->GetType(), "Slider");
  ElementRegistry::Unregister("Extra");
  EXPECT_FALSE(ElementRegistry::IsRegistered("Extra"));
}

// The first set along the chain that knows a name takes it; the others never see it.
TEST(AttributeTable, TheChainOfSetsDecidesWhoTakesAName) {
  struct Case {
    const char* element;
    const char* name;
    const char* value;
    bool known;
    const char* read_back;  // nullptr: not read back
  } kCases[] = {
      {"Control", "width", "40", true, "40"},
      {"Control", "width", "-5", true, "stretch"},  // ignored: the default stays
      {"Label", "width", "stretch", true, "stretch"},
      {"Control", "text", "x", false, nullptr},  // the label set is not a control's
      {"Label", "text", "hello", true, "hello"},
      {"Slider", "value", "30", true, "30"},  // the progress set, before the control set
      {"Slider", "step", "5", true, "5"},
      {"ScrollBar", "value", "7", true, "7"},
      {"Progress", "step", "5", false, nullptr},  // the slider set is not a progress bar's
      {"VListBox", "vscrollbar", "true", true, "true"},
      {"VListBox", "scrollselect", "true", true, "true"},
      {"RichEdit", "vscrollbarstyle", "", false, nullptr},  // an edit passes names straight to the box set
      {"RichEdit", "padding", "1,2,3,4", true, "1,2,3,4"},
      {"Combo", "vscrollbar", "true", true, nullptr},  // taken by the combo and ignored
      {"TileListBox", "columns", "3", true, "3"},
      {"TabBox", "selectedid", "2", true, "2"},
      {"Option", "group", "g", true, "g"},
      {"ListContainerElement", "selected", "true", true, "true"},
      {"Control", "cursortype", "hand", true, "hand"},
      {"Control", "cursortype", "Hand", true, "arrow"},  // not a keyword: unchanged
      {"Control", "tooltiptext", "tip", true, "tip"},
      {"Control", "nofocus", "false", true, "true"},     // the value is not read
      {"Control", "cursel", "1", false, nullptr},        // inspect-only entries take no value
      {"ScrollBar", "thumbminlength", "-5", true, "0"},  // held to its range
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.element) + " " + c.name + "=" + c.value);
    auto control = Make(c.element);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->SetAttribute(c.name, c.value), c.known);
    if (c.read_back) {
      EXPECT_EQ(control->GetAttribute(c.name), c.read_back);
    }
  }
}

// A value that does not parse leaves the setting as it was, whatever kind of value the attribute takes.
TEST(AttributeTable, AValueThatDoesNotParseKeepsTheSetting) {
  struct Case {
    const char* element;
    const char* name;
    const char* good;
    const char* bad;
  } kCases[] = {
      {"Control", "margin", "1,2,3,4", "5,6"},         {"Control", "borderround", "3,4", "7"},
      {"Control", "halign", "right", "middle"},        {"Control", "state", "pushed", "busy"},
      {"RichEdit", "readonly", "true", "yes"},         {"TileBox", "itemsize", "10,20", "30"},
      {"Slider", "progressbarpadding", "1,1,1,1", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.element) + " " + c.name + "=" + c.bad);
    auto control = Make(c.element);
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(control->SetAttribute(c.name, c.good));
    EXPECT_TRUE(control->SetAttribute(c.name, c.bad));
    EXPECT_EQ(control->GetAttribute(c.name), c.good);
  }
}

TEST(AttributeTable, HotStateAttributesSwitchTheHotFadeOn) {
  for (const char* name : {"hotcolor", "hotimage", "forehotimage"}) {
    Control c;
    c.SetAttribute(name, "x");
    EXPECT_TRUE(c.IsHotFadeOn()) << name;
  }
  Label l;
  l.SetAttribute("hottextcolor", "x");
  EXPECT_TRUE(l.IsHotFadeOn());
  Control plain;
  plain.SetAttribute("normalimage", "x");
  EXPECT_FALSE(plain.IsHotFadeOn());
}

TEST(AttributeTable, TheInspectDumpTakesItsExtraFieldsFromTheGetters) {
  Combo combo;
  auto* entry = new ListContainerElement();
  entry->SetText("first");
  combo.Add(std::unique_ptr<Control>(entry));
  combo.SelectItem(0, false);
  const std::string combo_json = InspectJson({}, &combo);
  EXPECT_NE(combo_json.find(R"("cursel":0)"), std::string::npos) << combo_json;
  EXPECT_NE(combo_json.find(R"("selectedtext":"first")"), std::string::npos) << combo_json;
  EXPECT_NE(combo_json.find(R"("dropdown":false)"), std::string::npos) << combo_json;

  // An edit shows its drawn text: a password stays masked.
  RichEdit edit;
  edit.SetAttribute("password", "true");
  edit.SetAttribute("text", "secret");
  const std::string edit_json = InspectJson({}, &edit);
  EXPECT_EQ(edit_json.find("secret"), std::string::npos) << edit_json;
  EXPECT_NE(edit_json.find(R"("password":true)"), std::string::npos) << edit_json;
  EXPECT_NE(edit_json.find(R"("focused":false)"), std::string::npos) << edit_json;

  // A label's node text is the text it shows.
  Label label;
  label.SetAttribute("text", "shown");
  EXPECT_NE(InspectJson({}, &label).find(R"("text":"shown")"), std::string::npos);
}

// Every table is sorted (checked when it is compiled). No set takes a name that a set further down its chain also
// knows: a name added to a class's table must not silently hide its base class's attribute.
TEST(AttributeTable, NoSetHidesANameOfASetBelowIt) {
  for (const char* element : {"Slider", "CircleProgress", "Combo", "RichEdit", "TreeView", "TileListBox",
                              "OptionBox", "TreeNode", "ScrollBar", "ChildBox", "TabBox"}) {
    auto c = Make(element);
    for (const AttributeTable* t = &c->GetAttributeTable(); t; t = t->next()) {
      for (const AttributeEntry& e : t->entries()) {
        for (const AttributeTable* below = t->next(); below; below = below->next()) {
          const AttributeEntry* hidden = below->FindOwn(e.name);
          EXPECT_FALSE(hidden && hidden->set && e.set) << element << " hides \"" << e.name << "\"";
        }
      }
    }
  }
}

}  // namespace
}  // namespace ui
