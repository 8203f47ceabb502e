/*
 * Connects DragDropView to the platform's drop interaction and to the runtime's property writes.
 * initWithFrame attaches an interaction whose delegate is the view itself. The interaction then
 * calls canHandleSession, sessionDidUpdate, sessionDidExit, sessionDidEnd and performDrop. Enter
 * and exit events are sent straight from those calls, while drops are handed to
 * DroppedImageIntake. At load, the class is registered as a UIView subclass with one setter per
 * event.
 */
#include "Talvorin/DragDropView.h"

#include <cstdlib>

#include "Talvorin/DroppedImageIntake.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/LoadOrder.h"
#include "platform/foundation/ObjCClassBuilder.h"
#include "platform/uikit/UIDropInteraction.h"
#include "platform/uikit/UIDropProposal.h"
#include "platform/uikit/UIDropSession.h"

namespace {

// A fresh empty dictionary for every event.
std::shared_ptr<NSDictionary> emptyBody() { return NSDictionary::make({}); }

}  // namespace

std::shared_ptr<DragDropView> DragDropView::initWithFrame(CGRect frame) {
  // ConstructionKey is private, so every view comes from here. Each one is therefore owned by a
  // shared_ptr, which shared_from_this in performDrop needs, and each one has its interaction.
  auto view = std::make_shared<DragDropView>(ConstructionKey(), frame);
  // The interaction is given the view's shared pointer, so it can only be added after make_shared.
  view->addInteraction(UIDropInteraction::initWithDelegate(view));
  return view;
}

void DragDropView::initWithCoder(const Id&) {
  console::writeLine(console::Stream::standardError, "Fatal error");
  std::abort();
}

bool DragDropView::canHandleSession(UIDropInteraction&, UIDropSession& session) {
  // Only the image type is asked for. A drag that carries an image beside other items is still
  // accepted.
  return session.hasItemsConformingToTypeIdentifiers({DroppedImageIntake::kImageTypeIdentifier});
}

std::shared_ptr<UIDropProposal> DragDropView::sessionDidUpdate(UIDropInteraction&, UIDropSession&) {
  // The callback is copied out first; an unset one sends nothing.
  if (auto callback = onDragEnter()) callback(emptyBody());
  return UIDropProposal::initWithDropOperation(UIDropOperation::copy);
}

void DragDropView::sessionDidExit(UIDropInteraction&, UIDropSession&) { sendDragExit(); }

void DragDropView::sessionDidEnd(UIDropInteraction&, UIDropSession&) { sendDragExit(); }

void DragDropView::performDrop(UIDropInteraction&, UIDropSession& session) {
  // The intake is given a strong reference, which holds the view through loads that finish later.
  DroppedImageIntake::loadDroppedItems(std::static_pointer_cast<DragDropView>(shared_from_this()),
                                       session);
}

void DragDropView::sendDragExit() {
  if (auto callback = onDragExit()) callback(emptyBody());
}

// The runtime sets the event properties by name: "set<Event>:" with a callback object, or none
// when the JavaScript element has no handler for the event.
TALVORIN_AT_LOAD(TALVORIN_LOAD_CLASSES, registerDragDropViewClass) {
  using Arguments = std::span<const Id>;
  // The runtime's plain initialiser yields a view with the zero frame.
  ObjCClassBuilder<DragDropView>("DragDropView", "UIView")
      .initializer([] { return DragDropView::init(); })
      .methodWithArguments("setOnDrop:",
                           [](DragDropView& self, Arguments arguments) -> Id {
                             // A call with no argument passes null, and the event ends up unset.
                             self.setOnDrop(RCTBubblingEventBlockFromObject(
                                 arguments.empty() ? nullptr : arguments[0]));
                             return nullptr;
                           })
      .methodWithArguments("setOnDragEnter:",
                           [](DragDropView& self, Arguments arguments) -> Id {
                             self.setOnDragEnter(RCTBubblingEventBlockFromObject(
                                 arguments.empty() ? nullptr : arguments[0]));
                             return nullptr;
                           })
      .methodWithArguments("setOnDragExit:",
                           [](DragDropView& self, Arguments arguments) -> Id {
                             self.setOnDragExit(RCTBubblingEventBlockFromObject(
                                 arguments.empty() ? nullptr : arguments[0]));
                             return nullptr;
                           })
      .registerClass();
}
