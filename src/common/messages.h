// The program's own message texts (CP932 bytes) and the one way the core shows a box.
#pragma once

#include "platform/platform.h"

extern const char TextRnCheckerError[];   // "rnChecker error"
extern const char TextDataError[];        // "data error"
extern const char TextDataErrorB[];       // "data error B"
extern const char TextTooBig[];           // ファイルがでかすぎます
extern const char CaptionError[];         // エラー
extern const char TextNoDeckFound[];      // ファイルがみつかりません
extern const char CaptionTitle[];         // "title"
extern const char TextNoCard[];           // カードがありません
extern const char TextNulRefused[];       // NUL を含むファイルは読めません
extern const char TextSaveFailed[];       // 保存できませんでした: (then the file name)
extern const char TextChangedElsewhere[]; // ほかで変更されたため保存しませんでした: (then the name)
extern const char TextDeckInUse[];        // このデッキはほかのウィンドウで使用中です: (then the name)
extern const char TextNotInCp932[];       // CP932 にない文字があります ( (then N, TextLineOf, the name)
extern const char TextNotUtf8[];          // UTF-8 として読めません ( (then N, TextLineOf, the name)
extern const char TextLineOf[];           //  行目):
extern const char ErrorFileName[];        // エラー用.txt, in file-name form (UTF-8)

// Shows a modal box through the platform. While it is open modalDepth is raised, so that the
// drill controller drops the input, the ticks and the user's close that the box's own loop
// delivers meanwhile.
void showMessage(BoxOwner owner, const char* text, const char* caption,
                 const char* fileName = nullptr);
