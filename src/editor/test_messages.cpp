/*
 * Picks a test text per message field, full-width when kuten codes are allowed, and lists one fill
 * for each empty field of the global Settings, identification code first.
 */
#include "editor/test_messages.h"

#include "core/device_settings.h"

namespace du21r {

std::u16string TestMessageText(int field, bool allowKuten) {
    if (field == 0) return allowKuten ? u"テスト" : u"ﾃｽﾄ";
    // Inputs 1..kInputs end in their number: field 3 gives a full-width 3 with kuten, a half-width
    // 3 without.
    if (field <= kInputs) {
        if (allowKuten) return u"入力信号" + std::u16string(1, static_cast<char16_t>(u'０' + field));
        return u"ﾆｭｳﾘｮｸ" + std::u16string(1, static_cast<char16_t>(u'0' + field));
    }
    if (field == 9) return allowKuten ? u"全解除" : u"ALL OFF";
    if (field == 10) return allowKuten ? u"停電" : u"ﾃｲﾃﾞﾝ";
    return allowKuten ? u"復電" : u"ﾌｸﾃﾞﾝ";
}

std::vector<TestMessageFill> TestMessageFills() {
    std::vector<TestMessageFill> fills;
    const bool kuten = Settings.AllowKuten;
    if (Settings.IdCode.empty()) fills.push_back({0, TestMessageText(0, kuten)});
    for (int n = 1; n <= kMessages; ++n)
        if (Settings.ContactMessage[n].empty()) fills.push_back({n, TestMessageText(n, kuten)});
    return fills;
}

}  // namespace du21r
