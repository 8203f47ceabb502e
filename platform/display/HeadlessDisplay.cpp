/*
 * Registers the screenshot command in the control table, so the headless display answers it.
 */
#include "platform/display/HeadlessDisplay.h"

#include "platform/display/ScreenshotCommand.h"

namespace display {

void HeadlessDisplay::addControlCommands(ControlCommandTable& commands) {
  commands.registerCommand(kScreenshotCommandName, makeScreenshotCommand());
}

}  // namespace display
