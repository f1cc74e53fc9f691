/*
 * Keeps owned components in insertion order and destroys them from the back, on request or on
 * destruction.
 */
#include "forms/Component.h"

#include <utility>

namespace forms {

TComponent::~TComponent() { DestroyComponents(); }

void TComponent::DestroyComponents() {
  while (!FComponents.empty()) FComponents.pop_back();
}

void TComponent::InsertComponent(std::unique_ptr<TComponent> AComponent) {
  FComponents.push_back(std::move(AComponent));
}

} // namespace forms
