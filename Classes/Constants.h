// Constants every part of the game shares: the app's short name, the share texts, the font and
// the sound effects.
#pragma once

#ifndef BLAZE_WEB_HOST
#define BLAZE_WEB_HOST "blaze.example.com"
#endif

#define APP_NAME "blaze"

// The game's web page, written into both share texts at build time.
#define BLAZE_WEB_PAGE "https://" BLAZE_WEB_HOST "/" APP_NAME "/"

#define SHARE_TEXT_TITLE "ゲームアプリ【ポポくんのともしびを守れ】\n" BLAZE_WEB_PAGE "\n#ポポくん"
#define SHARE_TEXT_CLEAR \
    "ゲームアプリ【ポポくんのともしびを守れ】\nゲームクリア！！\n" BLAZE_WEB_PAGE "\n#ポポくん"

#define FONT_BOLD "Arial-BoldMT"

// Sound effects, in the order they are preloaded at launch.
#define SE_CURSOR "cursor27.wav"
#define SE_CLAP "Clapping_short.mp3"
#define SE_JUMP "swing00.wav"
#define SE_JUMP2 "fm015_c.wav"
#define SE_POWER_SMALL "power21.wav"
#define SE_POWER_LARGE "power20.wav"
#define SE_DAMAGE "puu76.wav"
#define SE_SPRING "byoro03.wav"
#define SE_GOAL "power32.wav"
#define SE_MISS "fm007.wav"
