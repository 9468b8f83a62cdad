// The demo data's UI as the screens' tests draw it.
#pragma once

// The system texts of MES/SYS.DAT, read once per process (the text manager
// made first when there is none).
void LoadDemoSystemTexts();

// A screen over the built demo data: its data root, the UI players, the
// system texts and the bitmap fonts.
void PrepareDemoScreen();
