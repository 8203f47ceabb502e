/*
 * Base answers to the two bundle-location queries. Each raises an NSInternalInconsistencyException
 * naming itself, so a subclass overrides whichever one the factory calls.
 */
#include "runtime/RCTDefaultReactNativeFactoryDelegate.h"

#include "platform/foundation/NSException.h"

std::shared_ptr<NSURL> RCTDefaultReactNativeFactoryDelegate::bundleURL() {
  NSException::raise(NSInternalInconsistencyException,
                     "RCTDefaultReactNativeFactoryDelegate::bundleURL not implemented");
}

std::shared_ptr<NSURL> RCTDefaultReactNativeFactoryDelegate::sourceURLForBridge(const Id&) {
  NSException::raise(NSInternalInconsistencyException,
                     "RCTDefaultReactNativeFactoryDelegate::sourceURLForBridge not implemented");
}
