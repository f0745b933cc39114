// The platform handed to the application as one object. main.cpp wires the
// desktop implementations; tests wire the fakes. Facilities a build does not
// have are null.
#pragma once

namespace zw {

class Clock;
class TextMeasurer;
class Files;
class PlatformSettings;
class Resources;
class Device;
class HttpTransport;
class Camera;
class ImageCodec;
class Browser;
class Location;
class AppSettingsPage;

struct Platform {
  Clock* clock = nullptr;
  TextMeasurer* measurer = nullptr;
  Files* files = nullptr;
  PlatformSettings* settings = nullptr;
  Resources* resources = nullptr;
  Device* device = nullptr;
  HttpTransport* http = nullptr;
  Camera* camera = nullptr;
  ImageCodec* codec = nullptr;
  Browser* browser = nullptr;
  Location* location = nullptr;
  AppSettingsPage* app_settings_page = nullptr;
};

}  // namespace zw
