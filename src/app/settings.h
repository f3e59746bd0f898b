#pragma once

class Module1;

namespace app {

// Reads the settings file of the start-up folder into the shared state, or
// creates it from the current values when there is none. A file that is
// present is never written.
void loadSettings(Module1& state);

} // namespace app
