#include "progpath/Component.h"

#include <algorithm>

TComponent::TComponent(TComponent* owner) : FOwner(owner) {
  if (FOwner) FOwner->FComponents.push_back(this);
}

TComponent::~TComponent() {
  // Each owned component takes itself out of the list as it dies.
  while (!FComponents.empty()) delete FComponents.back();
  if (FOwner) {
    auto& siblings = FOwner->FComponents;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
  }
}

void TComponent::Loaded() {}
