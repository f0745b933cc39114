-- "findplate" of the fleet's vehicles in turn, each wrk thread from its own
-- starting point, all from the one logged-in station device.
local vehicles = tonumber(os.getenv("ZW_VEHICLES") or "2000")
local finger = os.getenv("ZW_FINGER")
local threads = {}

function setup(thread)
  thread:set("start", #threads * 397)
  table.insert(threads, thread)
end

function init(args)
  next_vehicle = start or 0
end

function request()
  local plate = 3000000 + (next_vehicle % vehicles)
  next_vehicle = next_vehicle + 1
  local body = "finger=" .. finger .. "&command=findplate&licenseplate=" .. plate
  return wrk.format("POST", "/api/vorindel/getproducts.php",
                    {["Content-Type"] = "application/x-www-form-urlencoded"}, body)
end

failed = 0

function response(status, headers, body)
  if not string.find(body, '"code":"OK"', 1, true) then failed = failed + 1 end
end

function done(summary, latency, requests)
  local refused = 0
  for _, thread in ipairs(threads) do refused = refused + thread:get("failed") end
  io.write(string.format("requests %d, not OK %d, %.0f/s, p50 %.2f ms, p99 %.2f ms\n",
                         summary.requests, refused, summary.requests / (summary.duration / 1e6),
                         latency:percentile(50) / 1000, latency:percentile(99) / 1000))
end
