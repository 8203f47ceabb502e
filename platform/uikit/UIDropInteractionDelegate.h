#pragma once

#include <memory>

class UIDropInteraction;
class UIDropProposal;
class UIDropSession;

// What a drop interaction asks of the object that decides about drops on its view. Every call
// comes on the main thread. A delegate answers only what it overrides; the others keep the
// platform's defaults, noted at each.
//
// For one drag: canHandleSession once; when it answers true, sessionDidEnter, then
// sessionDidUpdate at every move over the view; then either performDrop (when the last proposal
// was copy or move and the drag is released over the view) or sessionDidExit (the drag leaves or
// is released without a drop); and sessionDidEnd when the drag is over, wherever it ended. When
// canHandleSession answers false, nothing more is asked about that drag.
class UIDropInteractionDelegate {
 public:
  virtual ~UIDropInteractionDelegate() = default;

  // Default: true.
  virtual bool canHandleSession(UIDropInteraction& interaction, UIDropSession& session);
  // Default: nothing.
  virtual void sessionDidEnter(UIDropInteraction& interaction, UIDropSession& session);
  // Default: a proposal to cancel, so no drop happens.
  virtual std::shared_ptr<UIDropProposal> sessionDidUpdate(UIDropInteraction& interaction,
                                                           UIDropSession& session);
  // Default: nothing.
  virtual void sessionDidExit(UIDropInteraction& interaction, UIDropSession& session);
  // Default: nothing.
  virtual void sessionDidEnd(UIDropInteraction& interaction, UIDropSession& session);
  // Default: nothing. The session's items can be loaded from here on.
  virtual void performDrop(UIDropInteraction& interaction, UIDropSession& session);
  // Default: nothing. Runs after performDrop, once the drop has settled.
  virtual void concludeDrop(UIDropInteraction& interaction, UIDropSession& session);
};
