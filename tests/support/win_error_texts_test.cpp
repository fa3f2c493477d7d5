/*
 * Checks the table of Windows error codes and Japanese texts that WinErrorTable returns and
 * WinErrorText looks up. The table has 253 rows with strictly ascending codes up to 2404 and
 * exactly the listed keys. Each text is non-empty and encodable in CP932, so the log can always
 * hold it. Several codes share one text, which is why the rows hold only 244 distinct texts. Any
 * code outside the table, including 0 and negative values, gives an empty text.
 */
#include "support/win_error_texts.h"

#include <gtest/gtest.h>

#include <set>

#include "text/cp932.h"

namespace du21r {
namespace {

TEST(WinErrorTexts, TableShape) {
    auto table = WinErrorTable();
    EXPECT_EQ(table.size(), 253u);
    std::set<std::u16string> texts;
    int32_t previous = 0;
    for (const auto& e : table) {
        // Because previous starts at 0, the strictly ascending check also proves that no code is
        // zero or negative.
        EXPECT_GT(e.code, previous);  // ascending, no duplicate keys
        EXPECT_LE(e.code, 2404);
        previous = e.code;
        std::u16string text = e.text;
        EXPECT_FALSE(text.empty()) << e.code;
        std::string bytes;
        // Only the success of the encoding matters here; the bytes themselves are thrown away.
        EXPECT_TRUE(EncodeCp932(text, bytes)) << e.code;  // the log can hold every text
        // Every row must be reachable through the lookup and give the row's own text.
        EXPECT_EQ(WinErrorText(e.code), text);
        texts.insert(text);
    }
    // 253 rows but only 244 distinct texts, so nine rows repeat a text. The six codes that share
    // one text in BindingRows account for five of them.
    EXPECT_EQ(texts.size(), 244u);
}

TEST(WinErrorTexts, BindingRows) {
    struct Case {
        int32_t code;
        std::u16string text;
    } cases[] = {
        {1, u"関数が正しくありません。"},
        {2, u"システムは指定されたファイルを見つけることができません。"},
        {5, u"アクセスは拒否されました。"},
        {6, u"内部ファイル識別子が正しくありません。"},
        {31, u"システムにアタッチしているデバイスが機能していません。"},
        {87, u"パラメータが正しくありません。"},
        {191, u"引数 はWindows/NTモードでは実行できません。"},
        {996, u"重複I/Oイベントがシグナル状態ではありません。"},
        {997, u"重複I/O操作が進行中です。"},
        {1117, u"I/Oデバイス エラーのため要求を実行できませんでした。"},
        {2404, u"アクティブ プロセスがデバイスを使用しているため､ 接続を解除できません。"},
    };
    for (const auto& c : cases) EXPECT_EQ(WinErrorText(c.code), c.text) << c.code;
    // These six codes all map to the same generic text.
    for (int32_t code : {182, 188, 189, 190, 192, 194})
        EXPECT_EQ(WinErrorText(code), u"オペレーティング システムは 引数 を実行できません。") << code;
}

TEST(WinErrorTexts, KeysAreExactlyTheListedCodes) {
    const std::set<int32_t> keys = {
        1,    2,    5,    6,    7,    9,    10,   11,   12,   13,   15,   16,   20,   22,   23,   24,   31,
        38,   39,   52,   53,   55,   57,   58,   60,   66,   67,   80,   82,   83,   85,   86,   87,   101,
        104,  107,  108,  109,  111,  112,  114,  117,  118,  119,  120,  122,  123,  124,  129,  130,  133,
        134,  135,  138,  142,  144,  145,  146,  147,  149,  151,  153,  157,  159,  160,  161,  170,  173,
        174,  180,  182,  183,  186,  188,  189,  190,  191,  192,  193,  194,  195,  196,  197,  198,  199,
        202,  203,  206,  209,  230,  254,  255,  266,  267,  275,  276,  277,  278,  282,  487,  534,  994,
        996,  997,  1002, 1003, 1004, 1006, 1007, 1009, 1010, 1011, 1012, 1013, 1021, 1051, 1052, 1057, 1059,
        1063, 1064, 1065, 1071, 1074, 1076, 1078, 1100, 1101, 1102, 1106, 1107, 1111, 1114, 1117, 1119, 1121,
        1122, 1123, 1124, 1125, 1126, 1127, 1128, 1129, 1200, 1201, 1202, 1204, 1205, 1206, 1208, 1209, 1210,
        1211, 1212, 1213, 1214, 1215, 1216, 1217, 1218, 1221, 1307, 1308, 1310, 1315, 1318, 1324, 1327, 1328,
        1329, 1331, 1335, 1336, 1337, 1338, 1343, 1344, 1345, 1346, 1347, 1348, 1349, 1351, 1352, 1353, 1354,
        1356, 1357, 1358, 1359, 1360, 1361, 1365, 1367, 1368, 1379, 1383, 1388, 1392, 1393, 1400, 1401, 1402,
        1403, 1404, 1405, 1407, 1409, 1410, 1411, 1412, 1413, 1414, 1418, 1419, 1421, 1422, 1424, 1425, 1426,
        1427, 1428, 1429, 1431, 1432, 1435, 1436, 1438, 1439, 1441, 1443, 1444, 1448, 1449, 1500, 1501, 1503,
        1751, 1752, 1753, 1784, 1793, 1799, 1800, 1801, 1803, 1804, 1805, 1810, 1899, 2202, 2404};
    // Checking the size of the literal set first guards the list itself against a mistyped or
    // doubled key.
    ASSERT_EQ(keys.size(), 253u);
    std::set<int32_t> tableKeys;
    for (const auto& e : WinErrorTable()) tableKeys.insert(e.code);
    // Comparing sets finds both missing and extra codes. Duplicate keys are caught by TableShape.
    EXPECT_EQ(tableKeys, keys);
}

TEST(WinErrorTexts, UnknownCodesHaveNoText) {
    // 3, 8, 27 and 995 fall in gaps between listed keys, and 2405 is just past the largest key.
    for (int32_t code : {0, -1, -2147221503, 3, 8, 27, 995, 2405, 100000})
        EXPECT_EQ(WinErrorText(code), u"") << code;
}

}  // namespace
}  // namespace du21r
