-- Shared by the wrk scripts: the session tokens of the players the load script made, a request
-- counter per status, and one summary line in the form services-load.sh reads.
--
-- ZO_TOKENS names a file of the players' session tokens, one a line, each perhaps followed by the
-- player's id and session id (services_players --tokens-out). ZO_LEADERBOARD is the leaderboard's id.
local M = {}

M.leaderboard = os.getenv("ZO_LEADERBOARD") or "CgkIv5m2zoRtEAIQEQ"

-- The players of the token file: {token, player, session} (the last two nil where not given).
function M.read_players()
  local path = os.getenv("ZO_TOKENS")
  local players = {}
  if path then
    for line in io.lines(path) do
      local token, player, session = line:match("^(%x+)%s*(%S*)%s*(%S*)")
      if token then
        players[#players + 1] = {token = token, player = player ~= "" and player or nil,
                                 session = session ~= "" and session or nil}
      end
    end
  end
  return players
end

function M.read_tokens()
  local tokens = {}
  for _, p in ipairs(M.read_players()) do tokens[#tokens + 1] = p.token end
  return tokens
end

local threads = {}

-- wrk's setup: every thread gets an id, so that keys made in it never meet another thread's.
function M.setup(thread)
  thread:set("id", #threads + 1)
  threads[#threads + 1] = thread
end

-- Counts answers by status in the thread's own table.
function M.count(status)
  statuses = statuses or {}
  statuses[status] = (statuses[status] or 0) + 1
end

-- Prints one line: ROUTE name rps p50 p99 p999 (ms) and status=count pairs.
function M.done(name, summary, latency)
  local counts = {}
  for _, thread in ipairs(threads) do
    local s = thread:get("statuses")
    if s then
      for status, n in pairs(s) do counts[status] = (counts[status] or 0) + n end
    end
  end
  local seconds = summary.duration / 1e6
  local parts = {}
  for status, n in pairs(counts) do parts[#parts + 1] = status .. "=" .. n end
  table.sort(parts)
  local errors = summary.errors.connect + summary.errors.read + summary.errors.write + summary.errors.timeout
  io.write(string.format("ROUTE %s %.1f %.2f %.2f %.2f %s socket_errors=%d\n", name,
    summary.requests / seconds, latency:percentile(50) / 1000, latency:percentile(99) / 1000,
    latency:percentile(99.9) / 1000, table.concat(parts, ","), errors))
end

return M
