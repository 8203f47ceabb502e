/*
 * Exposes two promise methods to JavaScript and registers them with the runtime in two load-time
 * steps. The first step builds the runtime class: export class methods hand over method records,
 * and selector entries unpack the promise blocks and call the members. The second step looks that
 * class up by name and registers it as a bridge module. Each call picks the application-level
 * interface or the shared session anew.
 */
#include "Talvorin/MicPermissionModule.h"

#include "platform/avfaudio/AVAudioApplication.h"
#include "platform/avfaudio/AVAudioSession.h"
#include "platform/foundation/LoadOrder.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NSProcessInfo.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/ObjCClassBuilder.h"

namespace {

// The signature text in each record matches a selector registered below through
// methodWithArguments.
constexpr RCTMethodInfo kRequestMicRecord{
    "", "requestMic:(RCTPromiseResolveBlock)resolve rejecter:(RCTPromiseRejectBlock)reject", false};
constexpr RCTMethodInfo kCheckMicRecord{
    "", "checkMic:(RCTPromiseResolveBlock)resolve rejecter:(RCTPromiseRejectBlock)reject", false};

// The application-level audio interface exists from this system version on.
bool audioApplicationIsAvailable() {
  // The comparison takes the full version triple, so any 17.x system answers true.
  return NSProcessInfo::processInfo()->isOperatingSystemAtLeastVersion({17, 0, 0});
}

}  // namespace

void MicPermissionModule::requestMic(RCTPromiseResolveBlock resolve, RCTPromiseRejectBlock) {
  // The completion owns the resolve callback and turns the system's BOOL into a boolean NSNumber,
  // so any nonzero value resolves as true.
  auto completion = [resolve = std::move(resolve)](BOOL granted) {
    resolve(NSNumber::numberWithBool(granted != 0));
  };
  if (audioApplicationIsAvailable()) {
    AVAudioApplication::requestRecordPermissionWithCompletionHandler(std::move(completion));
  } else {
    AVAudioSession::sharedInstance()->requestRecordPermission(std::move(completion));
  }
}

void MicPermissionModule::checkMic(RCTPromiseResolveBlock resolve, RCTPromiseRejectBlock) {
  // Both interfaces' values are widened to NSUInteger, so one lookup compares either against the
  // same avfaudio constants.
  const NSUInteger permission =
      audioApplicationIsAvailable()
          ? static_cast<NSUInteger>(AVAudioApplication::sharedInstance()->recordPermission())
          : static_cast<NSUInteger>(AVAudioSession::sharedInstance()->recordPermission());
  resolve(NSString::make(std::string(wordForRecordPermission(permission))));
}

std::string_view MicPermissionModule::wordForRecordPermission(NSUInteger permission) {
  if (permission == avfaudio::kRecordPermissionDenied) return "denied";
  if (permission == avfaudio::kRecordPermissionUndetermined) return "undetermined";
  if (permission == avfaudio::kRecordPermissionGranted) return "granted";
  // Any value other than the three known ones ends here.
  return "unknown";
}

TALVORIN_AT_LOAD(TALVORIN_LOAD_CLASSES, registerMicPermissionModuleClass) {
  // Each instance method takes resolve from argument 0 and reject from argument 1 of the span. It
  // then returns nil, because the answer travels through the promise.
  ObjCClassBuilder<MicPermissionModule>("MicPermissionModule")
      .classMethod("moduleName", [] { return NSString::make(""); })
      .classMethod("requiresMainQueueSetup", [] { return NSNumber::numberWithBool(false); })
      .classMethod("__rct_export__60", [] { return RCTExportedMethodRecord(kRequestMicRecord); })
      .classMethod("__rct_export__91", [] { return RCTExportedMethodRecord(kCheckMicRecord); })
      .methodWithArguments("requestMic:rejecter:",
                           [](MicPermissionModule& self, std::span<const Id> arguments) -> Id {
                             self.requestMic(RCTResolveArgument(arguments, 0),
                                             RCTRejectArgument(arguments, 1));
                             return nullptr;
                           })
      .methodWithArguments("checkMic:rejecter:",
                           [](MicPermissionModule& self, std::span<const Id> arguments) -> Id {
                             self.checkMic(RCTResolveArgument(arguments, 0),
                                           RCTRejectArgument(arguments, 1));
                             return nullptr;
                           })
      .registerClass();
}

// The first of the executable's own load-time initialisers.
TALVORIN_AT_LOAD(TALVORIN_LOAD_INITIALISER(1), registerMicPermissionModule) {
  // The lookup uses the name the class was registered under.
  RCTRegisterModule(NSClassFromString("MicPermissionModule"));
}
