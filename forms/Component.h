// Ownership of the layer's objects: a component destroys what it owns.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace forms {

class TObject {
public:
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// Owns the components created with it as owner and destroys them, last
// created first, when it is destroyed.
class TComponent : public TObject {
public:
  explicit TComponent(TComponent* AOwner) : FOwner(AOwner) {}
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return FOwner; }
  const std::u16string& Name() const { return FName; }

protected:
  // Takes AComponent into this component's ownership.
  void InsertComponent(std::unique_ptr<TComponent> AComponent);
  // Destroys the owned components now, last created first.
  void DestroyComponents();
  std::u16string FName;

private:
  TComponent* FOwner;
  std::vector<std::unique_ptr<TComponent>> FComponents;
};

} // namespace forms
