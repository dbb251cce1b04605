/*
 * Builds a Platform out of test fakes and hands back typed references into it. notifierOf() and
 * audioOf() cast without a check, so they hold only for a platform made by fakePlatform() whose
 * members have not been replaced since.
 */
#include "support/FakePlatform.h"

#include "platform/DesktopEntries.h"
#include "support/FakeAudioOutput.h"
#include "support/FakeNotifier.h"
#include "support/FakeTrayHosts.h"

namespace TestSupport {

Platform fakePlatform()
{
    Platform platform;
    platform.desktopEntries = std::make_unique<DesktopEntries>(QStringList{});
    platform.notifier = std::make_unique<FakeNotifier>();
    platform.audio = std::make_unique<FakeAudioOutput>();
    platform.trayHosts = std::make_unique<FakeTrayHosts>();
    return platform;
}

FakeNotifier &notifierOf(const Platform &platform)
{
    return static_cast<FakeNotifier &>(*platform.notifier);
}

FakeAudioOutput &audioOf(const Platform &platform)
{
    return static_cast<FakeAudioOutput &>(*platform.audio);
}

} // namespace TestSupport
