-- One station device records a wash of another vehicle with every request
-- (no repeat within two minutes): wrk thread t takes vehicles t, t+T, t+2T...
local finger = os.getenv("ZW_FINGER")
local fleet = os.getenv("ZW_FLEET")
local wash = os.getenv("ZW_WASH")
local first_product = tonumber(os.getenv("ZW_FIRST_PRODUCT"))
local vehicles = tonumber(os.getenv("ZW_VEHICLES"))
local threads = {}

function setup(thread)
  thread:set("index", #threads)
  table.insert(threads, thread)
end

function init(args)
  next_vehicle = index
  stride = tonumber(os.getenv("ZW_THREADS"))
end

function request()
  local vehicle = next_vehicle % vehicles
  next_vehicle = next_vehicle + stride
  local body = "finger=" .. finger .. "&productid=" .. (first_product + vehicle) ..
      "&companyid=" .. fleet .. "&companyname=Bench+Fleet&servicetype=2&producttype=1" ..
      "&serviceprovider=" .. wash .. "&serviceprovidername=Bench+Wash" ..
      "&licenseplate=" .. (3000000 + vehicle) .. "&inputtype=manu"
  return wrk.format("POST", "/api/vorindel/setservice.php",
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
