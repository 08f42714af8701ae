#pragma once

// The UI Automation property numbers the test tools read, with the names
// the Windows SDK's UIAutomationClient.h gives them: written once for both
// tools (the client reads them through the functions it loads by name).

namespace varianza::test {

constexpr int kControlTypeProperty = 30003;      // UIA_ControlTypePropertyId
constexpr int kNameProperty = 30005;             // UIA_NamePropertyId
constexpr int kHasKeyboardFocusProperty = 30008; // UIA_HasKeyboardFocusPropertyId
constexpr int kFullDescriptionProperty = 30159;  // UIA_FullDescriptionPropertyId

} // namespace varianza::test
