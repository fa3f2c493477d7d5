#!/usr/bin/env python3
"""Writes data/DEFAULT.CFG, the reference data file shipped beside DU21R.

The file is kept here as readable UTF-8 and written in code page 932 with CR LF
line ends, as the device tools read it. Run from anywhere:

    python3 scripts/make_default_cfg.py            # writes data/DEFAULT.CFG
    python3 scripts/make_default_cfg.py --utf8     # prints the UTF-8 text

Code tables: every code maps its display form (two columns, the form the
device shows) and the characters a user may type for it: half-width katakana,
the full-width katakana and hiragana forms, full-width letters and digits.
No character may appear under two codes of one table.
"""

import os
import sys

# ---------------------------------------------------------------------------
# Free-message table: the common two-digit pager layout. Row r (1-9, 0) and
# column c (1-9, 0) give code "rc". Each cell: display form, then the extra
# characters it stands for (besides the display form itself).
KANA_ROWS = {
    "1": "ｱｲｳｴｵ",
    "2": "ｶｷｸｹｺ",
    "3": "ｻｼｽｾｿ",
    "4": "ﾀﾁﾂﾃﾄ",
    "5": "ﾅﾆﾇﾈﾉ",
    "6": "ﾊﾋﾌﾍﾎ",
    "7": "ﾏﾐﾑﾒﾓ",
    "9": "ﾗﾘﾙﾚﾛ",
}
FULL_KATAKANA = {
    "ｱ": "アあ", "ｲ": "イい", "ｳ": "ウう", "ｴ": "エえ", "ｵ": "オお",
    "ｶ": "カか", "ｷ": "キき", "ｸ": "クく", "ｹ": "ケけ", "ｺ": "コこ",
    "ｻ": "サさ", "ｼ": "シし", "ｽ": "スす", "ｾ": "セせ", "ｿ": "ソそ",
    "ﾀ": "タた", "ﾁ": "チち", "ﾂ": "ツつ", "ﾃ": "テて", "ﾄ": "トと",
    "ﾅ": "ナな", "ﾆ": "ニに", "ﾇ": "ヌぬ", "ﾈ": "ネね", "ﾉ": "ノの",
    "ﾊ": "ハは", "ﾋ": "ヒひ", "ﾌ": "フふ", "ﾍ": "ヘへ", "ﾎ": "ホほ",
    "ﾏ": "マま", "ﾐ": "ミみ", "ﾑ": "ムむ", "ﾒ": "メめ", "ﾓ": "モも",
    "ﾔ": "ヤや", "ﾕ": "ユゆ", "ﾖ": "ヨよ",
    "ﾗ": "ラら", "ﾘ": "リり", "ﾙ": "ルる", "ﾚ": "レれ", "ﾛ": "ロろ",
    "ﾜ": "ワわ", "ｦ": "ヲを", "ﾝ": "ンん",
    "ｧ": "ァぁ", "ｨ": "ィぃ", "ｩ": "ゥぅ", "ｪ": "ェぇ", "ｫ": "ォぉ",
    "ｬ": "ャゃ", "ｭ": "ュゅ", "ｮ": "ョょ", "ｯ": "ッっ",
}


def full_width(c):
    """Full-width form of an ASCII letter, digit or sign."""
    return chr(ord(c) + 0xFEE0)


def ascii_cell(c):
    return (c, c + full_width(c))


def kana_cell(k):
    return (k, k + FULL_KATAKANA[k])


def free_table():
    cells = {}
    letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    li = 0
    for row in "123456":
        for col, k in zip("12345", KANA_ROWS[row]):
            cells[row + col] = kana_cell(k)
        for col in "67890":
            if li < len(letters):
                cells[row + col] = ascii_cell(letters[li])
                li += 1
    # Row 6 after Z: signs.
    cells["67"] = ("?", "?？")
    cells["68"] = ("!", "!！")
    cells["69"] = ("ｰ", "ｰー-－")
    cells["60"] = ("/", "/／")
    # Row 7: ma-row and signs; 70 is the telephone mark of the display, which
    # has no character of its own.
    for col, k in zip("12345", KANA_ROWS["7"]):
        cells["7" + col] = kana_cell(k)
    cells["76"] = ("\\", "\\￥")
    cells["77"] = ("&", "&＆")
    cells["78"] = ("♪", "♪")
    cells["79"] = ("☆", "☆")
    cells["70"] = ("〓", "")
    # Row 8: ya-row with brackets between, then signs and the blank.
    cells["81"] = kana_cell("ﾔ")
    cells["82"] = ("(", "(（")
    cells["83"] = kana_cell("ﾕ")
    cells["84"] = (")", ")）")
    cells["85"] = kana_cell("ﾖ")
    cells["86"] = ("*", "*＊")
    cells["87"] = ("#", "#＃")
    cells["88"] = (" ", " 　")
    cells["89"] = (".", ".．")
    cells["80"] = (",", ",，")
    # Row 9: ra-row and digits 1-5.
    for col, k in zip("12345", KANA_ROWS["9"]):
        cells["9" + col] = kana_cell(k)
    for col, d in zip("67890", "12345"):
        cells["9" + col] = ascii_cell(d)
    # Row 0: wa, wo, n, the voicing marks and digits 6-0.
    cells["01"] = kana_cell("ﾜ")
    cells["02"] = kana_cell("ｦ")
    cells["03"] = kana_cell("ﾝ")
    cells["04"] = ("ﾞ", "ﾞ゛")
    cells["05"] = ("ﾟ", "ﾟ゜")
    for col, d in zip("67890", "67890"):
        cells["0" + col] = ascii_cell(d)
    return cells


def ext_table():
    cells = {}
    lower = "abcdefghijklmnopqrstuvwxyz"
    small = {"1": "ｧｨｩｪｫ", "2": "ｬｭｮｯ"}
    for row, ks in small.items():
        for col, k in zip("12345", ks):
            cells[row + col] = kana_cell(k)
    cells["25"] = ("~", "~～")
    cells["31"] = ("､", "､、")
    cells["32"] = ("｡", "｡。")
    cells["33"] = ("｢", "｢「")
    cells["34"] = ("｣", "｣」")
    cells["35"] = ("･", "･・")
    cells["41"] = ("+", "+＋")
    cells["42"] = ("=", "=＝")
    cells["43"] = ("<", "<＜")
    cells["44"] = (">", ">＞")
    cells["45"] = ("%", "%％")
    cells["51"] = ("@", "@＠")
    cells["52"] = (":", ":：")
    cells["53"] = (";", ";；")
    cells["54"] = ("'", "'")
    cells["55"] = ('"', '"')
    cells["61"] = ("^", "^＾")
    cells["62"] = ("_", "_＿")
    cells["63"] = ("|", "|｜")
    cells["64"] = ("[", "[［")
    cells["65"] = ("]", "]］")
    cells["67"] = ("{", "{｛")
    cells["68"] = ("}", "}｝")
    cells["69"] = ("$", "$＄")
    cells["60"] = ("`", "`｀")
    li = 0
    for row in "123456":
        for col in "67890":
            code = row + col
            if code in cells:
                continue
            cells[code] = ascii_cell(lower[li])
            li += 1
            if li == len(lower):
                break
        if li == len(lower):
            break
    assert li == len(lower), "lower-case letters do not fit"
    return cells


def code_order(code):
    # Rows 1-9 then 0, columns 1-9 then 0, as the table is printed.
    return ("1234567890".index(code[0]), "1234567890".index(code[1]))


def code_lines(cells):
    seen = {}
    lines = []
    for code in sorted(cells, key=code_order):
        display, chars = cells[code]
        assert 1 <= len(display) <= 2, code
        for ch in chars:
            assert ch not in seen, f"{ch!r} under {seen.get(ch)} and {code}"
            seen[ch] = code
        lines.append(f'{code}="{display.ljust(2)}{chars}"')
    return lines


# ---------------------------------------------------------------------------
# Mail centres. Carriers and centres are invented; the numbers are examples.
# (name, A-type procedure, A-type procedure for firmware before 3.00,
#  D-type procedure, description)
CENTRES = [
    ("あおばモバイル メール",
     "0570000101D2D9#D1D8#D1D7",
     "0570000101D2D2D9#D2D8#D2D7",
     "0570000201D1D9#D1D8#D0D7",
     "あおばモバイルの携帯電話に文字メッセージを送ります。センターに接続後、通報先の電話番号とメッセージを送信します。"),
    ("つばさテレコム メール",
     "0570000102D2D0D9#D1D8##D1D7",
     "0570000102D2D2D0D9#D2D8##D2D7",
     "0570000202D1D0D9#D1D8##D0D7",
     "つばさテレコムの携帯電話に文字メッセージを送ります。メッセージの終わりに##を送信します。"),
    ("みなとＰＨＳ メッセージ",
     "0570000103D2D9#D2D8#D1D7",
     "0570000103D2D2D9#D2D2D8#D2D7",
     "0570000203D1D9#D1D8#D0D7",
     "みなとＰＨＳの電話機に文字メッセージを送ります。ＰＨＳの電話番号（070）あてに使います。"),
    ("そよかぜページング",
     "0570000104D2D9D1D8##D1D7",
     "0570000104D2D2D9D2D8##D2D7",
     "0570000204D1D9D1D8##D0D7",
     "そよかぜページングのポケットベルにフリーメッセージを送ります。カナ・英数字のみ表示できます。"),
    ("共通メッセージセンター",
     "0570000105D2D9#D1D8#D1D7",
     "0570000105D2D2D9#D2D8#D2D7",
     "0570000205D1D9#D1D8#D0D7",
     "各社共通のメッセージセンターです。携帯電話会社が分からないときに選択します。"),
]

USER_CENTRE_HELP = "メールセンターへの送信手順を直接入力します。手順文字列は50文字まで入力できます。"

# Phone-number prefix → carrier key → centre (the longest listed prefix wins).
TEL_PREFIXES = [
    ("0901", "AOBA"), ("0902", "TSUBASA"), ("0903", "AOBA"), ("0904", "TSUBASA"),
    ("0905", "AOBA"), ("0906", "TSUBASA"), ("0907", "AOBA"), ("0908", "TSUBASA"),
    ("0909", "AOBA"), ("09012", "TSUBASA"), ("0801", "TSUBASA"), ("0802", "AOBA"),
    ("0803", "TSUBASA"), ("0804", "AOBA"), ("070", "MINATO"), ("020", "SOYOKAZE"),
]
COMPANIES = [
    ("AOBA", CENTRES[0][0]),
    ("TSUBASA", CENTRES[1][0]),
    ("MINATO", CENTRES[2][0]),
    ("SOYOKAZE", CENTRES[3][0]),
]

# Emergency and service numbers that must never be a destination.
NG_NUMBERS = ["110", "119", "118", "117", "177", "104", "115", "113", "116", "171", "111", "114"]

# Character-limit items: name, help, full-width max, half-width max, free, extended, kuten.
MOJI_LIMITS = [
    ("漢字・カナ・英数字（50文字）",
     "漢字やひらがなは区点コードで送信します。全角・半角とも1文字として、50文字まで送信できます。",
     50, 50, True, False, True),
    ("カナ・英数字（フリーメッセージ）",
     "カナ、英大文字、数字と一部の記号が使えます。全角で入力したカナや英数字も半角で送信されます。50文字まで送信できます。",
     50, 50, True, False, False),
    ("漢字・カナ・英数字（全角25文字）",
     "漢字やひらがなは区点コードで送信します。全角文字は半角2文字分として数え、全角25文字（半角50文字）まで送信できます。",
     25, 50, True, False, True),
    ("カナ・英数字・小文字（拡張フリーメッセージ）",
     "フリーメッセージに加えて、小さいカナ、英小文字と記号が使えます。50文字まで送信できます。",
     50, 50, True, True, False),
    ("全ての文字（全角32文字）",
     "漢字、カナ、英大文字・小文字、記号が使えます。全角文字は半角2文字分として数え、全角32文字（半角64文字）まで送信できます。",
     32, 64, True, True, True),
]


def valid_procedure(p):
    return len(p) <= 50 and all(c in "0123456789*#,DE" for c in p)


def build_text():
    out = []
    add = out.append
    add("; Sentovarin 21V コード変換ファイル")
    add("; 設定ツール DU21R がメッセージの変換と携帯メールセンターの選択に使います。")
    add("; 電話番号は説明用の架空の番号です。実際のセンター番号に置き換えてお使いください。")
    add("")
    add("; フリーメッセージコード: コード=\"表示文字(2桁) + 変換する文字\"")
    add("[フリーメッセージコード]")
    out.extend(code_lines(free_table()))
    add("")
    add("; 拡張フリーメッセージコード (*3*3 に続けて送信)")
    add("[拡張フリーメッセージコード]")
    out.extend(code_lines(ext_table()))
    add("")
    for name, a, a2, d, _ in CENTRES:
        for p in (a, a2, d):
            assert valid_procedure(p), p
    add("; 携帯メールセンター: センター名=手順文字列")
    add("; D0=1秒 D1=5秒 D2=10秒待つ D7=強制切断 D8=メッセージ送信 D9=通報先電話番号送信 ,=0.5秒待つ")
    add("[センター情報Ａ]")
    out.extend(f"{c[0]}={c[1]}" for c in CENTRES)
    add("")
    add("; Ａタイプ (バージョン3.00より前の本体) 用。センター情報Ａと同じ順に並べること")
    add("[センター情報Ａ_v2]")
    out.extend(f"{c[0]}={c[2]}" for c in CENTRES)
    add("")
    add("[センター情報Ｄ]")
    out.extend(f"{c[0]}={c[3]}" for c in CENTRES)
    add("")
    add("[センター説明]")
    add(f"(ユーザー設定)={USER_CENTRE_HELP}")
    out.extend(f"{c[0]}={c[4]}" for c in CENTRES)
    add("")
    add("; 電話番号の先頭 → 会社 (最も長く一致するものを使う)")
    add("[電話番号情報]")
    out.extend(f"{p}={k}" for p, k in TEL_PREFIXES)
    add("")
    add("[会社情報]")
    out.extend(f"{k}={n}" for k, n in COMPANIES)
    add("")
    add("; 通報先に登録できない番号 (緊急通報・サービス番号)")
    add("[登録不可番号]")
    out.extend(f"{i}={n}" for i, n in enumerate(NG_NUMBERS, 1))
    add("")
    add("[文字数制限]")
    for n, (name, help_text, full, half, free, ext, kuten) in enumerate(MOJI_LIMITS):
        add(f"ITEM{n}={name}")
        add(f"HELP{n}={help_text}")
        add(f"全角{n}={full}")
        add(f"半角{n}={half}")
        add(f"フリ{n}={free}")
        add(f"拡張{n}={ext}")
        add(f"区点{n}={kuten}")
    return out


def main():
    lines = build_text()
    if "--utf8" in sys.argv[1:]:
        sys.stdout.write("\n".join(lines) + "\n")
        return
    data = "".join(line + "\r\n" for line in lines).encode("cp932")
    target = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "DEFAULT.CFG")
    with open(target, "wb") as f:
        f.write(data)
    print(f"wrote {os.path.normpath(target)} ({len(data)} bytes)")


if __name__ == "__main__":
    main()
