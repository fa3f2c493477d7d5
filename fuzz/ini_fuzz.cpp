// Fuzzes the INI reader with arbitrary file contents: every lookup and typed
// getter over what was parsed, then a save, a re-read and a second save, which
// must give the same bytes (saving is stable once a file has been through it).
#include <cstdint>
#include <cstdlib>

#include "core/cls_ini.h"
#include "fuzz_scratch.h"
#include "support/du_error.h"

using namespace du21r;

namespace {

// Conversion failures are expected; anything else (a crash, a wrong exception) is not.
template <typename F>
void Try(F&& getter) {
    try {
        (void)getter();
    } catch (const DuError&) {
    }
}

void ExerciseGetters(const Cls_Ini& ini, const std::u16string& key) {
    Try([&] { return ini.GetInt(key, 1); });
    Try([&] { return ini.GetLong(key, 1); });
    Try([&] { return ini.GetBool(key, true); });
    Try([&] { return ini.GetDouble(key, 1.5); });
    Try([&] { return ini.GetSingle(key, 1.5f); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input = fuzz::ScratchFile("input.ini");
    fuzz::WriteBytes(input, data, size);

    Cls_Ini ini;
    ini.Path(input);
    if (!ini.Read()) return 0;

    for (int32_t s = 0; s < ini.SectCount(); ++s) {
        const std::u16string name = ini.GetSect(s);
        const int32_t keys = ini.KeyCount(s, u"");
        (void)ini.KeyCount(-1, name);
        ini.Section(name);
        for (int32_t k = 0; k <= keys; ++k) {
            const std::u16string key = ini.GetKey(name, k);
            (void)ini.GetValue(name, key, u"");
            ExerciseGetters(ini, key);
        }
    }
    (void)ini.KeyCount(-1, u"");
    ini.Section(u"");
    ExerciseGetters(ini, u"k");

    // Some changes, so that saving merges new lines into the template too.
    ini.Path(fuzz::ScratchFile("first.ini"));
    if (ini.SectCount() > 0) {
        const std::u16string name = ini.GetSect(0);
        ini.SetValue(name, u"追加", u"値=1");
        ini.Delete(name, ini.GetKey(name, 0));
    }
    ini.SetValue(u"新規", u"k", u"v");

    // Every text of a document read from code page 932 can be written back.
    if (!ini.Save()) std::abort();
    Cls_Ini again;
    again.Path(fuzz::ScratchFile("first.ini"));
    if (!again.Read() || again.SectCount() != ini.SectCount()) std::abort();
    again.Path(fuzz::ScratchFile("second.ini"));
    if (!again.Save()) std::abort();
    if (fuzz::ReadBytes(fuzz::ScratchFile("first.ini")) != fuzz::ReadBytes(fuzz::ScratchFile("second.ini")))
        std::abort();
    return 0;
}
