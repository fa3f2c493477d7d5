// The mail-centre procedure language over arbitrary text (code page 932 bytes
// decoded as a file's value would be): parsing into actions, explaining them,
// validity, and the dialog's rules on a procedure typed by the user. Every
// action must be one the language knows, explained by a line of its own; a
// valid procedure holds only its characters; the dialog never enables OK for
// an invalid or over-long procedure.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/cstring_list.h"
#include "encoding/mail_centre.h"
#include "text/cp932.h"

using namespace du21r;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string text;
    if (!DecodeCp932(std::string(reinterpret_cast<const char*>(data), size), text)) {
        // Not code page 932: take the bytes as characters, as a raw reply would be.
        text.clear();
        for (size_t i = 0; i < size; ++i) text += static_cast<char16_t>(data[i]);
    }

    const CStringList actions = ParseProcedure(text);
    for (int32_t i = 0; i < actions.Count(); ++i) {
        const std::u16string& a = actions.Strings(i);
        if (a.empty()) std::abort();
        const char16_t kind = a[0];
        if (kind != u'A' && kind != u'T' && kind != u'F' && kind != u'M' && kind != u'S') std::abort();
    }
    const std::vector<std::u16string> lines = ExplainProcedure(text);
    if (lines.size() != static_cast<size_t>(actions.Count())) std::abort();
    for (const auto& line : lines)
        if (line.empty()) std::abort();

    const bool valid = IsValidProcedure(text);
    for (char16_t c : text)
        if (valid && !((c >= u'0' && c <= u'9') || c == u'#' || c == u'*' || c == u',' || c == u'E' || c == u'D'))
            std::abort();

    // The dialog on a list of two centres and the user's own entry.
    CStringList centres;
    centres.AddObject(u"(ユーザー設定)", std::u16string());
    centres.AddObject(u"センターA", std::u16string(u"0570000101D2D9#"));
    centres.AddObject(u"センターB", text);
    CStringList help;
    help.Add(u"");
    help.Add(u"説明A");
    help.Add(u"説明B");
    MailCentreEditor editor(centres, help, 4);
    editor.Init(ChooseInitialCenter(centres, u"09012345678", text));
    editor.EditProcedure(text);
    (void)editor.CommandLines();
    (void)editor.CenterInfo();
    if (editor.OkEnabled() && (!IsValidProcedure(editor.Procedure()) || editor.Procedure().size() > kMaxProcedureLength))
        std::abort();
    editor.Ok();
    return 0;
}
