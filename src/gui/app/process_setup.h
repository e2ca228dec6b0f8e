// Process-wide settings every entry point (the program and the test runners) makes around the
// creation of the application object.
#pragma once

namespace veltrano {

// Before the application object: the web map and the OpenGL attitude view share contexts, and
// the web engine's sandbox, which cannot run as root, is turned off only for root.
void PrepareProcess();

// After the application object, which adopts the user's locale: numbers written with printf
// (script lines for the web map, NMEA text, panel figures) keep the decimal point.
void SettleProcess();

} // namespace veltrano
