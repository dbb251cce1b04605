#pragma once

#include "shell/Platform.h"

class FakeAudioOutput;
class FakeNotifier;

namespace TestSupport {

// Platform adapters for a shell under test: no hot key or active window, an empty desktop-entry
// index, the fake notifier and audio output, and a tray that is there.
Platform fakePlatform();

// The fakes inside a platform made by fakePlatform().
FakeNotifier &notifierOf(const Platform &platform);
FakeAudioOutput &audioOf(const Platform &platform);

} // namespace TestSupport
