#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The least of a component that the program's parts need: an owner that
// destroys what it owns, a name, a tag and the after-load notification.
class TComponent {
 public:
  // Joins the components of "owner" (which may be null) until either dies.
  explicit TComponent(TComponent* owner);
  // Destroys the owned components, the last one first, then leaves the owner.
  virtual ~TComponent();
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return FOwner; }
  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  TComponent* Components(int index) const { return FComponents.at(index); }

  const std::string& Name() const { return FName; }
  void SetName(const std::string& value) { FName = value; }
  std::intptr_t Tag() const { return FTag; }
  void SetTag(std::intptr_t value) { FTag = value; }

  // Called by whoever applies stored property values, once all are applied.
  virtual void Loaded();

 private:
  TComponent* FOwner;
  std::vector<TComponent*> FComponents;
  std::string FName;
  std::intptr_t FTag = 0;
};
