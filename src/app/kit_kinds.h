// Registers the window kinds of the window kit and the main screens with the
// window factory (the program's start does this once; tests may too).
#pragma once

namespace ov::app {

void RegisterKitWindowKinds();

}  // namespace ov::app
