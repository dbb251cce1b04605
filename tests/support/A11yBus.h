#pragma once

namespace TestSupport {

// Makes Qt's accessibility active in this process as a screen reader's desktop does: a stand-in for the
// accessibility bus launcher on the test's own session bus, which hands out that same bus, and Qt told
// to serve assistive technology. Qt's AT-SPI bridge (X11 platform) then sends every event, which an
// A11yEvents records. Call before anything asks Qt about accessibility; false when it did not come on.
bool startScreenReaderBus();

} // namespace TestSupport
