#!/usr/bin/env python3
"""No Chinese interface text is written into the sources of Classes/.

Every text a screen shows comes by key from the constants database
(localized("key"), docs/resources.md "Interface texts"),
so a string literal with a CJK character in Classes/**/*.cpp or *.h
(comments left out) is a text that the English, Malay and Thai interfaces would show in
Chinese. The only ones allowed are listed in ALLOWED, by file and literal,
each with the reason it is no interface text: data the code compares with
or sends, names of built-in pictures, keys of the language table. Log lines
are written in English, and what a person or the server reads (the
diagnostic report's labels, the skins' names) comes by key too.

Prints file:line for each literal not in the list, and for each listed one
that the file no longer holds, and exits with 1 when there is any.

Usage: interface_texts.py <source root>
"""

import pathlib
import re
import sys

from notification_texts import line_of, split_code

# Han characters: the unified ideographs, extension A and the compatibility block.
CJK = re.compile("[\u3400-\u4dbf\u4e00-\u9fff\uf900-\ufaff]")

# Keys of the language table whose name is itself Chinese (their texts come
# by lookup, in every language).
KEY = "a key of the language table, looked up by localized()"

ALLOWED = {
    ("Classes/groups/LDCalendarView.cpp", "你已累计签到"): KEY,
    ("Classes/groups/LDCalendarView.cpp", "天"): KEY,
    ("Classes/groups/QV_StrongReminderView.cpp", "我该如何关闭提醒"): KEY,
    ("Classes/chat/QV_ZPChat_QVViewController+Relay.cpp", "分享成功"):
        "the result the sharing app reads back from the return link",
    ("Classes/networkRequest/ZPServer.cpp", "授权认证失败"): "the server's error message, compared with",
    ("Classes/networkRequest/ZPServer+Avatar.cpp", "积分机器人"): "the name of a built-in picture",
    ("Classes/friendBlog/QV_WeiboCellLayout.h", "回复"):
        "the reply word the Chinese reply titles are built with, looked for and kept by the remark rewrite",
    ("Classes/utilities/Photo.cpp", "小"): "a stored image-size setting, compared with",
    ("Classes/utilities/Photo.cpp", "中"): "a stored image-size setting, compared with",
    ("Classes/utilities/Photo.cpp", "大"): "a stored image-size setting, compared with",
    ("Classes/utilities/QV_ZPConstant.cpp", "SQL错误"):
        "the mark of a key missing from the texts, which cannot itself come from them",
    ("Classes/utilities/QV_ZPConstant.cpp", "县"): "a place-name suffix cut from region names",
    ("Classes/utilities/QV_ZPConstant.cpp", "区"): "a place-name suffix cut from region names",
    ("Classes/utilities/QV_ZPConstant.cpp", "市"): "a place-name suffix cut from region names",
    ("Classes/chatCells/QV_ReadDelTimeCell.h", "闹钟"): "the name of a built-in picture",
    ("Classes/chatCells/QV_ZPLocation_QVCell.h", "发送位置.png"): "the name of a built-in picture",
    ("Classes/organisation/NoVek_DepartMentViewController.h", "部门群"): "the name of a built-in picture",
    ("Classes/organisation/NoVek_MemberInfoController.cpp", "发消息"): "the name of a built-in picture",
    ("Classes/organisation/NoVek_MemberInfoController.cpp", "修改部门"): "the name of a built-in picture",
    ("Classes/organisation/NoVek_MemberInfoController.cpp", "修改职位"): "the name of a built-in picture",
    ("Classes/organisation/NoVek_MemberInfoController.cpp", "移出团队"): "the name of a built-in picture",
    ("Classes/organisation/NoVek_MemberInfoController.cpp", "修改部门黑色"): "the name of a built-in picture",
    ("Classes/organisation/NoVek_MemberInfoController.cpp", "修改职位黑色"): "the name of a built-in picture",
    ("Classes/organisation/NoVek_MemberInfoController.cpp", "移除团队黑色"): "the name of a built-in picture",
    ("Classes/organisation/NoVek_MemberInfoController.cpp", "添加好友"): "the name of a built-in picture",
    ("Classes/organisation/NoVek_MemberlistController.cpp", "邀请"): "the name of a built-in picture",
    ("Classes/account/QV_CountryCodeViewController.h", "默认"):
        "the default section's key, compared with; its header reads by key",
    ("Classes/widgets/LetterIndexNavigationView.h", "默认"): "the default group's key, compared with and shown as #",
    ("Classes/account/QV_AuthViewController.h", "您取消了授权登录"):
        "the refusal message the partner app reads in the answer as it stands",
    ("Classes/account/QV_ChangeTheBoundPhoneNumber_QVViewController.h", "设置手机号"):
        "the opener's mode mark, compared with; the title shown comes by key",
    ("Classes/account/QV_ChangeTheBoundPhoneNumber_QVViewController.h", "更改绑定手机号"):
        "the opener's mode mark, compared with; the title shown comes by key",
    ("Classes/utilities/BMChineseSortSetting.h", "重庆"): "a reading of the pinyin sort, matched in names",
    ("Classes/utilities/BMChineseSortSetting.h", "厦门"): "a reading of the pinyin sort, matched in names",
    ("Classes/utilities/BMChineseSortSetting.h", "长"): "a reading of the pinyin sort, matched in names",
    ("Classes/utilities/BMChineseSortSetting.h", "沈"): "a reading of the pinyin sort, matched in names",
    ("Classes/utilities/BMChineseSortSetting.h", "哦"): "a reading of the pinyin sort, matched in names",
    ("Classes/wallet/QV_ZPredPacketDetail_QVVC.h", "未领完"):
        "the server's word in a red packet's refusal, looked for; the message shown is the server's",
    ("Classes/wallet/ZPCoinScreens.h", "支付宝"): "a word of the portal's pay-type names and payment kinds, looked for",
    ("Classes/wallet/ZPCoinScreens.h", "微信"): "a word of the portal's pay-type names and payment kinds, looked for",
    ("Classes/wallet/ZPCoinScreens.h", "银行"): "a word of the portal's pay-type names and payment kinds, looked for",
}


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    finds = []
    seen = set()
    sources = 0
    for path in sorted([*(root / "Classes").rglob("*.cpp"), *(root / "Classes").rglob("*.h")]):
        relative = path.relative_to(root).as_posix()
        sources += 1
        text = path.read_text(encoding="utf-8", errors="replace")
        for offset, literal in split_code(text)[1]:
            if not CJK.search(literal):
                continue
            if (relative, literal) in ALLOWED:
                seen.add((relative, literal))
                continue
            finds.append(f'{relative}:{line_of(text, offset)}: "{literal}" is a Chinese text in the code; '
                         "look it up by key (localized(), a row in Resources/constants/lang*.sql with all five "
                         "languages), or, when it is no interface text, add it to ALLOWED in "
                         "tests/guards/interface_texts.py with the reason")
    for relative, literal in sorted(set(ALLOWED) - seen):
        finds.append(f'{relative}: the allowed literal "{literal}" is no longer there; remove it from ALLOWED')

    for find in finds:
        print(find)
    print(f"interface texts: {sources} sources scanned, {len(ALLOWED)} literals allowed, {len(finds)} finds")
    return 1 if finds else 0


if __name__ == "__main__":
    sys.exit(main())
