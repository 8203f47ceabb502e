/*
 * Gives every delegate call its default answer: accept each drag, propose cancel on each update so
 * that no drop is performed, and do nothing for the notifications.
 */
#include "platform/uikit/UIDropInteractionDelegate.h"

#include "platform/uikit/UIDropProposal.h"

bool UIDropInteractionDelegate::canHandleSession(UIDropInteraction&, UIDropSession&) {
  return true;
}

void UIDropInteractionDelegate::sessionDidEnter(UIDropInteraction&, UIDropSession&) {}

std::shared_ptr<UIDropProposal> UIDropInteractionDelegate::sessionDidUpdate(UIDropInteraction&,
                                                                            UIDropSession&) {
  // endDrag reads cancel as not accepted, so a delegate that overrides nothing never gets
  // performDrop.
  return UIDropProposal::initWithDropOperation(UIDropOperation::cancel);
}

void UIDropInteractionDelegate::sessionDidExit(UIDropInteraction&, UIDropSession&) {}

void UIDropInteractionDelegate::sessionDidEnd(UIDropInteraction&, UIDropSession&) {}

void UIDropInteractionDelegate::performDrop(UIDropInteraction&, UIDropSession&) {}

void UIDropInteractionDelegate::concludeDrop(UIDropInteraction&, UIDropSession&) {}
