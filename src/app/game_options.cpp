#include "app/game_options.h"

#include "engine/core/byte_io.h"

#include <bit>

namespace {

template <class IO, class O> void GameOptionFields(IO& io, O& o)
{
    io.num(0, o.windowMode);
    io.num(8, o.skipMode);
    io.num(12, o.autoSpeed);
    io.num(16, o.msgSpeed);
    io.num(20, o.screenEffect);
    io.num(24, o.softEmu);
    io.num(28, o.btMotion);
    io.num(32, o.btCutin);
    io.num(36, o.btSp);
    io.num(40, o.btLandAnime);
    io.num(44, o.btFocus);
    io.num(48, o.msgTransparency);
    io.num(52, o.bgm);
    io.num(56, o.bgmVolume);
    io.num(60, o.se);
    io.num(64, o.seVolume);
    io.num(68, o.voice);
    io.num(72, o.voiceVolume);
    io.num(76, o.voiceSwitches);
    io.num(156, o.winPosX);
    io.num(160, o.winPosY);
    io.bytes(164, o.fontName);
    io.num(196, o.troopNum);
    io.num(197, o.bombAnim);
    io.num(198, o.terrLabel);
    io.num(199, o.winLabel);
    io.num(200, o.movingEffect);
    io.num(201, o.levelEffect);
    io.num(202, o.showIncome);
    io.num(203, o.showBuildDlg);
    io.num(204, o.showSwerve);
    io.num(205, o.showTurnEnd);
    io.num(206, o.askSupply);
    io.num(207, o.showSpoil);
    io.num(208, o.showFight);
    io.num(209, o.showFightCond);
    io.num(210, o.intercept);
    io.num(211, o.playChime);
    io.num(212, o.playMoneyAlarm);
    io.num(216, o.moneyAlarm);
    io.num(220, o.cutin);
    io.num(221, o.troopMoveAnim);
    io.num(222, o.autoSave);
    io.num(223, o.autoSaveCountry);
    io.num(224, o.drawInThinking);
    io.num(225, o.windowOpt1);
    io.num(226, o.windowOpt7);
    io.bytes(227, o.slgOverlayA);
    io.bytes(230, o.slgOverlayB);
    io.num(233, o.slgViewToggle);
    io.num(234, o.slgOwnerColours);
    io.num(235, o.battleOpt2);
    io.bytes(236, o.extra);
}

} // namespace

void ReadGameOptions(const uint8_t* bytes, GameOptions& options)
{
    ov::LayoutReader in{bytes};
    GameOptionFields(in, options);
    options.screenScale = std::bit_cast<float>(ov::LoadLE<uint32_t>(bytes + 4));
}

void WriteGameOptions(const GameOptions& options, uint8_t* bytes)
{
    bytes[213] = bytes[214] = bytes[215] = 0;
    ov::LayoutWriter out{bytes};
    GameOptionFields(out, options);
    ov::StoreLE<uint32_t>(bytes + 4, std::bit_cast<uint32_t>(options.screenScale));
}
