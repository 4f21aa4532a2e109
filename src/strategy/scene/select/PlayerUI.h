#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core/Charactor.h"
#include "engine/Behaviour.h"
#include "engine/Geometry.h"
#include "engine/Node.h"
#include "strategy/scene/select/CharaForUIStrategySelect.h"

namespace doodle::strategy {

// One side's team picker: a boss slot, the member slots and the list of offered characters.
// The team itself stays with the owner: the picker reads and writes it only through the four
// functions given to Init, so a screen can keep it wherever it must survive (scene parameters,
// a static of the gauntlet).
//
// Choosing fills the active slot and moves on: boss, member 1 … member 5, boss again. A press on a
// slot makes it the active one; the highlight follows the active slot. The same character may go
// into several slots.
//
// Two ways to build one:
// - Create(...) lays out the whole picker in a rect (slots in a row, the draw button, the list
//   with its page buttons). Node names: "<name>/Boss", "<name>/Mob0" … "<name>/Mob4",
//   "<name>/Draw", "<name>/Offered" (the list), "<name>/Offered/0" … (its entries),
//   "<name>/PrevPage", "<name>/NextPage", "<name>/Page".
// - Add the component to a node of your own and fill the public refs before Init: ChoosedBoss and
//   ChoosedMobs (nodes carrying CharaForUIStrategySelect, e.g. made with its Create),
//   SelectorParent (a node for the list; give it a ui::Grid to lay the entries out), and
//   optionally DrawButton, PrevPageButton, NextPageButton, PageText. Without DrawButton there is
//   no drawing; without a SelectorParent nothing is offered.
class PlayerUI : public engine::Behaviour {
 public:
  enum class selected { invalid = 0, boss = 1, mobs = 2 };

  using GetBoss = std::function<core::CharactorPtr()>;
  using SetBoss = std::function<void(core::CharactorPtr)>;
  using GetMobs = std::function<std::vector<core::CharactorPtr>()>;
  using SetMobs = std::function<void(std::vector<core::CharactorPtr>)>;
  // Gets the slot to draw for: `type` for the boss, type × 100 + member index for a member.
  using OnDraw = std::function<void(int code)>;

  struct Look {
    size_t members = 5;
    size_t columns = 6;  // of the offered list
    size_t rows = 2;     // of one page of the list
    bool withDrawButton = true;
  };
  // Entries of the offered list made per frame: a long list fills over several frames, in the
  // same frames on every machine.
  static constexpr size_t kOfferedPerFrame = 6;

  static PlayerUI& Create(engine::Node& parent, std::string name, engine::Rect rect, Look look);
  // Where Create puts the row of the draw and page buttons, from the picker's top.
  static float ControlsTop();
  static PlayerUI& Create(engine::Node& parent, std::string name, engine::Rect rect) {
    return Create(parent, std::move(name), rect, Look{});
  }

  // `type` is 1 for the left picker and 2 for the right (the gauntlet uses 2). A member list
  // shorter than the member slots (an empty one too) is padded with empty entries and handed back
  // through setCharactors before anything reads it. onDrawButton may be empty (no drawing).
  void Init(GetBoss getBoss, SetBoss setBoss, GetMobs getCharactors, SetMobs setCharactors,
            std::vector<core::CharactorPtr> charactorsPool, OnDraw onDrawButton, int type);
  // Puts the character into the active slot and activates the next one.
  void SetChoosed(core::CharactorPtr charactor);

  // A boss and every member entry filled.
  bool IsComplete() const;
  selected Selected() const { return _selected; }
  int SelectedMobsIndex() const { return _selectedMobsIndex; }
  // The draw code of the active slot (see OnDraw).
  int DrawCode() const;
  int Type() const { return _type; }
  const std::vector<core::CharactorPtr>& Pool() const { return _charactorsPool; }
  // Entries of the offered list made so far; equal to the pool once the list is built.
  size_t OfferedCount() const { return offered_.size(); }
  bool IsPoolBuilt() const { return offered_.size() == _charactorsPool.size(); }
  CharaForUIStrategySelect* Offered(size_t index) const;
  CharaForUIStrategySelect* BossSlot() const;
  CharaForUIStrategySelect* MobSlot(size_t index) const;
  // The offered list in pages (all on one page when perPage is 0).
  size_t Page() const { return page_; }
  size_t PageCount() const;
  void ShowPage(size_t page);
  // A screen that is leaving stops every slot, the list and the draw button taking presses.
  void SetInteractable(bool interactable);

  engine::NodeRef SelectorParent, ChoosedBoss, DrawButton, PrevPageButton, NextPageButton, PageText;
  std::vector<engine::NodeRef> ChoosedMobs;
  size_t perPage = 0;

 private:
  void ActivateBoss();
  void ActivateMob(size_t index);
  void ClearHighlights();
  void Offer(size_t index);
  void RefreshPage();

  GetBoss _getBoss;
  SetBoss _setBoss;
  GetMobs _getMobs;
  SetMobs _setMobs;
  OnDraw onDraw_;
  std::vector<core::CharactorPtr> _charactorsPool;
  std::vector<engine::NodeRef> offered_;
  selected _selected = selected::invalid;
  int _selectedMobsIndex = 0;
  int _type = 0;
  size_t page_ = 0;
};

}  // namespace doodle::strategy
