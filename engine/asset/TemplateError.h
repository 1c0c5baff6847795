#pragma once
// TemplateError: a template that cannot be built or written, naming the template, the object path
// inside it ("Fish/Body") and the field ("Spinner.speed", "position", a component type). Whoever
// instantiates decides whether to skip the object; the game logs the message and goes on.
#include <stdexcept>
#include <string>

namespace engine {

class TemplateError : public std::runtime_error {
 public:
  TemplateError(std::string templatePath, std::string objectPath, std::string field, std::string detail)
      : std::runtime_error("template '" + templatePath + "', object '" + objectPath + "', field '" + field +
                           "': " + detail),
        templatePath_(std::move(templatePath)),
        objectPath_(std::move(objectPath)),
        field_(std::move(field)),
        detail_(std::move(detail)) {}

  const std::string& TemplatePath() const { return templatePath_; }
  const std::string& ObjectPath() const { return objectPath_; }
  const std::string& Field() const { return field_; }
  const std::string& Detail() const { return detail_; }

 private:
  std::string templatePath_;
  std::string objectPath_;
  std::string field_;
  std::string detail_;
};

}  // namespace engine
