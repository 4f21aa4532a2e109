#pragma once

#include <functional>
#include <string>

#include "core/Charactor.h"
#include "engine/Behaviour.h"
#include "engine/Geometry.h"
#include "engine/Node.h"

namespace doodle::strategy {

// One character on a team screen: a chosen slot (boss or member) or one entry of the offered
// list. The whole slot is one button, so a pointer, Tab/arrows and Return all reach it.
//
// Children made by Create, named after the slot: "<name>/Selected" (the highlight, drawn under
// the rest), "<name>/Image", "<name>/Name", "<name>/Cost" (when asked for), "<name>/Zokusei".
class CharaForUIStrategySelect : public engine::Behaviour {
 public:
  struct Look {
    bool withCost = true;
    int nameFontSize = 16;
  };

  // A slot laid out in `rect` (at least 80 × 96: the picture fills the top, name and cost below).
  static CharaForUIStrategySelect& Create(engine::Node& parent, std::string name, engine::Rect rect, Look look);
  static CharaForUIStrategySelect& Create(engine::Node& parent, std::string name, engine::Rect rect) {
    return Create(parent, std::move(name), rect, Look{});
  }

  // Replaces the press handlers: a press calls onClick(the shown character) when given, then
  // Select(). With isChoosed the highlight starts hidden. Then Set(charactor).
  void Init(core::CharactorPtr charactor, std::function<void(core::CharactorPtr)> onClick, bool isChoosed);
  // The same, with the slot's position among its parent's children handed to onClick.
  void Init(core::CharactorPtr charactor, std::function<void(int)> onClick, bool isChoosed);

  // Shows the character (its name, picture, cost and element colour), or clears the slot for none.
  // Clearing leaves the stored character as it was, so a cleared slot still knows its last one.
  void Set(core::CharactorPtr charactor);
  // A copy of the shown character (a fresh record: heat-up 1, full hit points); none when empty.
  core::CharactorPtr GetCharactor() const;
  // The shown record itself, shared; none when the slot shows nothing.
  core::CharactorPtr Shown() const { return shown_ ? _charactor : nullptr; }

  // Runs the press handlers as a touch would (ignored while the button is not interactable).
  void Click();
  void Select();
  void DeSelect();
  bool IsSelected() const;
  void SetInteractable(bool interactable);

  engine::NodeRef NameText, Image, CostText, ZokuseiIcon, ZokuseiImage, Button, Selected;

 private:
  void Replace(std::function<void()> press);

  core::CharactorPtr _charactor;
  bool shown_ = false;
};

}  // namespace doodle::strategy
