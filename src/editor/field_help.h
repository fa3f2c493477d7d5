// Tool-tip help of the main window's inputs (SetFieldHelp): one fixed text per
// control, assigned once when the window loads. Controls are named by their
// object names: the control name, and for a member of a control array "_" and
// its index ("txtCmd_5").
#pragma once

#include <string>
#include <vector>

namespace du21r {

struct FieldHelp {
    std::string objectName;
    std::u16string text;
};

// Every tool tip in the order they are assigned, each array entry by entry.
const std::vector<FieldHelp>& FieldHelpTable();

// Caption of Label5 beside the display sample: "表示サンプル" read downwards.
std::u16string DisplaySampleTitle();

// Object name of member `index` of a control array ("txtTelNum", 3 -> "txtTelNum_3").
std::string ControlName(const std::string& array, int index);

}  // namespace du21r
